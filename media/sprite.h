// Sprites: pictures that stand on the map at a world position, drawn through the map
// view's world-to-screen conversion with the map's zoom added to their own and clipped to
// the map viewport; read from sprite definition blocks of the data-file language.
#pragma once

#include <memory>

#include "media/converted_copy.h"
#include "media/map_view_services.h"
#include "media/picture.h"

class CParseContext;

class CSprite : public CPicture, public CMapObjectBase {
 public:
  static constexpr int kDefaultSpeed = 25;
  // Draw parameter: draw at the world position into the sprite's own target and clip (a
  // static sprite into the map's off-screen image, whose coordinates are world pixels).
  static constexpr int kDrawAtWorldPosition = 6;

  // The placeholder image "gfx\dummy.bmp".
  CSprite();
  // The image of the file; hotspot at its centre, drawn into g_BackBuffer within
  // g_ViewRect, at world (0, 0).
  explicit CSprite(const char* fileName);
  ~CSprite() override = default;

  // Reads a sprite definition block ("sprite = { bitmap = ... }"); answers 0.
  int Read(CParseContext& context) override;
  int Draw(int parameter) override;
  // World position.
  void SetPosition(int x, int y) override;
  void MoveBy(int dx, int dy) override;
  CPoint GetPosition() const override;
  bool HitTest(int x, int y) override;
  // The image of the file, one frame.
  bool Load(const char* fileName) override;
  // n frames (fewer than 1 count as 1), a random start frame and the hotspot at the centre
  // of a frame.
  void SetFrameCount(int n) override;
  // Whether the sprite's screen rectangle reaches the rectangle (touching counts).
  virtual bool Intersects(int left, int top, int right, int bottom);
  virtual int GetSpeed() const { return speed_; }
  virtual void SetSpeed(int speed) { speed_ = speed; }

  // Draws into the map's off-screen image from now on.
  void MakeStatic();
  // Draws into the back buffer within the map viewport from now on.
  void MakeDynamic();
  bool IsStatic() const { return static_; }
  // From now on keeps the converted 16-bit pixels of what the sprite last drew into the back
  // buffer, for a large picture drawn every frame (the map background); Load forgets them.
  void KeepConvertedCopy();
  // Null unless kept.
  const CConvertedCopy* ConvertedCopy() const { return converted_.get(); }
  int WorldX() const { return worldX_; }
  int WorldY() const { return worldY_; }

 private:
  // The zoom shift with the map's zoom added, limited to 0-4.
  int MapZoom() const;
  // The screen point of the frame's top-left corner.
  CPoint ScreenCorner() const;

  int worldX_ = 0;
  int worldY_ = 0;
  int speed_ = kDefaultSpeed;
  bool static_ = false;
  std::unique_ptr<CConvertedCopy> converted_;
};
