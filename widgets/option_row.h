// A line of an options list: a label cut to 130 pixels that opens when clicked; the radio
// row adds a group of choices shown while it is open.
#pragma once
#include <memory>
#include <string>

#include "core/list.h"
#include "widgets/drawable.h"

class CFont;
class CRadioGroup;

class COptionRow : public CList<Drawable*>, public Drawable {
 public:
  static constexpr int kLabelWidth = 130;
  static constexpr int kHitMargin = 20;

  // The label and value text are copied; the shown label is the label cut to 130 pixels.
  COptionRow(CFont* font, const char* label, const char* valueText, int value);
  ~COptionRow() override;

  // A release on the row opens it; answers 0.
  int HandleEvent(CKVEvent* event) override;
  // The shown label with the drop shadow: white when open, pale under the mouse, else gold.
  int Draw(int parameter) override;
  int GetHeight() const override;
  // The width of the shown label.
  int GetWidth() const override;
  // x .. x + width + 20 and y .. y + height, borders included.
  bool HitTest(int px, int py) const override;

  // The label as the row shows it: whole while its glyphs stay below the width (130
  // pixels), else cut at the character that reaches it, which becomes "...".
  static std::string CutLabel(const CFont* font, const char* label, int width = kLabelWidth);

  CFont* Font() const { return font_; }
  int Value() const { return value_; }
  const std::string& Label() const { return label_; }
  const std::string& ValueText() const { return valueText_; }
  const std::string& ShownLabel() const { return shownLabel_; }

  // Set by a click; read and cleared by the row's owner.
  bool open = false;

 protected:
  // A release whose position hits the row.
  bool IsReleaseOnRow(const CKVEvent& event) const;
  void DrawLabel();

  CFont* font_;
  int value_;
  std::string label_;
  std::string valueText_;
  std::string shownLabel_;
};

class CRadioOptionRow : public COptionRow {
 public:
  static constexpr const char* kButtonFile = "gfx\\settings\\btn_radio.bmp";
  static constexpr const char* kChoiceFont = "gfx\\fonts\\garamond14.bmp";
  static constexpr int kButtonsX = 534;
  static constexpr int kButtonsY = 156;
  static constexpr int kButtonStep = 24;

  // N choices named by the text keys (not owned), radio buttons with ids 0 to N - 1; the
  // selected one goes down.
  CRadioOptionRow(CFont* font, const char* label, int selected, int count,
                  const char* const* textKeys, int value);
  ~CRadioOptionRow() override;

  // Opens on a release; while open the choices get the event, shown disabled on a client
  // or when not enabled.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  // The selected choice's id.
  virtual int GetValue() const;

  CRadioGroup& Group() const { return *group_; }
  int Count() const { return count_; }

  // When false the choices cannot be changed.
  bool enabled = true;
  // Where the current choice's text stands, from the row's x: its left edge, or its right
  // edge when right-aligned.
  int valueTextX = 158;
  bool valueTextRight = false;

 private:
  // The text of a choice's key; null for a choice outside the keys.
  const char* ChoiceText(int choice) const;

  std::unique_ptr<CRadioGroup> group_;
  int count_;
  const char* const* textKeys_;
};
