// The minimap: the whole world in 152 by 152 pixels at the bottom right of the screen, each
// pixel the terrain colour mixed with the colour of the province under it, a button base
// under it and a red outline of the part of the world the map view shows. A left click on
// it centres the view there.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/element.h"
#include "media/point.h"

class CPicture;

class CMiniMap : public CElement {
 public:
  static constexpr int kWidth = 152;
  static constexpr int kHeight = 152;
  static constexpr const char* kTerrainFile = "gfx\\map\\minimap.raw";
  static constexpr const char* kButtonBaseFile = "gfx\\interface\\button area\\minimap_btn_base.bmp";
  static constexpr const char* kFrameFile = "gfx\\map\\minimap_frame.bmp";

  // The pictures, the terrain colours of the file and the province map sampled at the
  // current zoom.
  explicit CMiniMap(const char* terrainFile = kTerrainFile);
  ~CMiniMap() override;
  CMiniMap(const CMiniMap&) = delete;
  CMiniMap& operator=(const CMiniMap&) = delete;

  // Renders the image again from the provinces' colours.
  void Refresh();
  // Clicks centre the view; releases and drags on the image are consumed.
  int HandleEvent(CKVEvent* event) override;
  // The image, the button base and the view outline into the back buffer.
  int Draw(int parameter) override;

  // The image's top left on the screen.
  CPoint GetOrigin() const;
  // Whether the screen point lies on the image, edges included.
  bool Contains(int screenX, int screenY) const;
  CPoint WorldToMinimap(int worldX, int worldY) const;
  CPoint MinimapToWorld(int screenX, int screenY) const;

  // Puts back the pixels under the last outline, then outlines the view of the origin.
  void DrawViewFrame(const CPoint& viewOrigin, int zoom);
  void RestoreFrame();

  // The terrain colour (red, green, blue) and the province id under an image pixel.
  std::uint8_t* Terrain(int x, int y) { return &terrain_[3 * (static_cast<std::size_t>(y) * kWidth + x)]; }
  std::uint8_t& ProvinceIdAt(int x, int y) { return provinces_[static_cast<std::size_t>(y) * kWidth + x]; }
  CPicture* Image() const { return image_.get(); }
  // The outline last painted (left, top, right, bottom on the screen, inclusive); left -1
  // while none is saved.
  const std::array<int, 4>& SavedOutline() const { return outline_; }
  int ButtonBaseHeight() const;

  bool visible = true;
  float xScale = 0.0f;
  float yScale = 0.0f;

 private:
  // Paints the rectangle, clipped to the image, in red, saving the pixels under it.
  void PaintFrame(int left, int top, int right, int bottom);

  std::unique_ptr<CPicture> image_;
  std::unique_ptr<CPicture> buttonBase_;
  std::unique_ptr<CPicture> frame_;
  std::vector<std::uint16_t> saved_;
  std::array<int, 4> outline_{-1, -1, -1, -1};
  std::vector<std::uint8_t> terrain_;
  std::vector<std::uint8_t> provinces_;
};

extern CMiniMap* g_MiniMap;
