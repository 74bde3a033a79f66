// The positioned screen items that lists stack one under the other (Drawable), the input
// interface of the desktop's handler list, the separator line and the scrollbar track.
#pragma once
#include <cstdint>

#include "core/named_object.h"
#include "media/graphics.h"

class CKVEvent;
class CSurface;

// A positioned, sized, selectable item. Lists place their items before they offer them
// events or draw them, and hand down their target image.
class Drawable : public CNamedObject, public CGraphics {
 public:
  // "Drawable" at (0, 0), not selected, drawing into g_BackBuffer.
  Drawable();
  ~Drawable() override;
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;

  // Answers 0.
  int HandleEvent(CKVEvent* event) override;
  // Draws nothing; every implementation answers 0.
  virtual int Draw(int parameter);
  virtual int GetHeight() const;
  virtual int GetWidth() const;
  virtual void Select() { selected_ = true; }
  virtual void Deselect() { selected_ = false; }
  virtual bool IsSelected() const { return selected_; }
  // Strictly inside: a point on the border is outside.
  virtual bool HitTest(int px, int py) const;
  // True for a row that carries data for its window.
  virtual bool IsDataRow() const { return false; }
  virtual void SetPosition(int x, int y);

  int X() const { return x_; }
  int Y() const { return y_; }
  std::uint16_t Colour() const { return colour_; }
  void SetColour(std::uint16_t colour) { colour_ = colour; }
  CSurface* Target() const { return target_; }
  void SetTarget(CSurface* target) { target_ = target; }

 protected:
  std::uint16_t colour_ = 0;
  int x_ = 0;
  int y_ = 0;
  CSurface* target_ = nullptr;
  bool selected_ = false;
};

// Lets a screen object sit in the desktop's input-handler list; implementations forward to
// the object's own HandleEvent.
class CInputHandler {
 public:
  CInputHandler() = default;
  CInputHandler(const CInputHandler&) = default;
  CInputHandler& operator=(const CInputHandler&) = default;
  virtual ~CInputHandler() = default;

  // An answer of the element protocol (0 not handled, 1 done, 2 capturing, 3 consumed).
  virtual int HandleInput(CKVEvent* event);
};

// A horizontal rule through the middle of its height; never highlighted by a list.
class CSeparatorLine : public Drawable {
 public:
  CSeparatorLine(int width, int height, std::uint16_t colour);
  ~CSeparatorLine() override;

  int Draw(int parameter) override;
  int GetHeight() const override { return height_; }
  int GetWidth() const override { return width_; }
  bool IsSelected() const override { return false; }

 private:
  int height_;
  int width_;
};

// The groove of a scroll list's scrollbar: one colour per pixel column.
class CScrollbarTrack {
 public:
  static constexpr int kColumns = 5;

  // Style 3 has the dark colours, every other style the light ones.
  explicit CScrollbarTrack(int style);

  // Four columns when the fifth colour is the key green, else five.
  int ColumnCount() const;
  // Paints height rows from (x, y) into the target, clipped to it.
  void Paint(CSurface* target) const;

  std::uint16_t colours[kColumns] = {};
  int x = 0;
  int y = 0;
  int height = 0;
};
