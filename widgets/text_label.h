// One line of text in a list (cut with "..." to its width), and the selectable entry of a
// list or drop-down.
#pragma once
#include <string>

#include "core/object_id.h"
#include "widgets/drawable.h"

class CFont;

class CTextLabel : public Drawable {
 public:
  // Keeps a copy of the text; the shown text is the text cut to the width.
  CTextLabel(CFont* font, const char* text, int width, std::uint16_t colour, bool centred);
  ~CTextLabel() override;

  // With the drop shadow, in the label colour; centred on x + width / 2 when centred.
  int Draw(int parameter) override;
  // The font's line height.
  int GetHeight() const override;
  // The given width, not the width of the text.
  int GetWidth() const override { return width_; }

  const char* ShownText() const { return shown_.c_str(); }
  const char* FullText() const { return full_.c_str(); }
  // Replaces the shown text (for owners that recase it in place).
  void SetShownText(const char* text) { shown_.assign(text != nullptr ? text : ""); }
  CFont* Font() const { return font_; }
  bool IsCentred() const { return centred_; }

  // The text as a label of that width shows it: whole when it fits, else the characters
  // that fit in width - 3 dots' width followed by "...".
  static std::string CutToWidth(const CFont* font, const char* text, int width);

 protected:
  CFont* font_;
  std::string shown_;
  std::string full_;
  int width_;
  bool centred_;
};

class CEntryLabel : public CTextLabel {
 public:
  // Colour 0, not centred.
  CEntryLabel(CFont* font, const char* text, int width, int value, const CObjectId& id);
  ~CEntryLabel() override;

  // Gold; white under the mouse; grey when not enabled, also under the mouse.
  int Draw(int parameter) override;

  int Value() const { return value_; }
  const CObjectId& Id() const { return id_; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 private:
  int value_;
  CObjectId id_;
  bool enabled_ = true;
};
