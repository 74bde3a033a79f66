/*
 * Places pictures on the map and draws them through the current view. Read fills a sprite from a
 * definition block and then loads its image; the constructor starts from a file name instead. The
 * position is kept in world coordinates, and map drawing, hit tests and overlap tests convert it
 * anew through ScreenCorner and MapZoom, so they agree with the view of the moment. The clip and
 * target pair decides where a draw lands: in the back buffer, or in the map's off-screen surface
 * after MakeStatic.
 */
#include "media/sprite.h"

#include <algorithm>
#include <string>

#include "core/data_node.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "media/palette.h"
#include "platform/random.h"

namespace {

constexpr const char* kPlaceholderFile = "gfx\\dummy.bmp";
constexpr const char* kSpriteFolder = "gfx\\map\\units\\bmp\\";

// Skips the content of a block whose "{" was read, up to its "}" or the end of the file.
void SkipBlock(CParseContext& context) {
  CTokenizer& tokenizer = *context.Tokenizer();
  // The depth starts at 1 for the brace already read: over "a = { b } }" it goes 1, 2, 1, 0.
  for (int depth = 1; depth > 0 && tokenizer.Next() == 1;) {
    if (tokenizer.Current().kind == kTokenLeftCurly) ++depth;
    if (tokenizer.Current().kind == kTokenRightCurly) --depth;
  }
}

}  // namespace

CSprite::CSprite() : CSprite(kPlaceholderFile) {}

CSprite::CSprite(const char* fileName) : CPicture(fileName) {
  hotspot_ = {GetWidth() / 2, GetHeight() / 2};
  clip_ = g_ViewRect;
  target_ = g_BackBuffer;
}

int CSprite::Read(CParseContext& context) {
  // These are reset before the header is checked, so a failed read still loses the earlier speed
  // and target.
  speed_ = kDefaultSpeed;
  clip_ = g_ViewRect;
  target_ = g_BackBuffer;
  static_ = false;

  if (context.ReadStatement() != 1 || context.key.kind != kKeywordSprite) {
    context.ReportError("Sprite keyword not found..");
    return 0;
  }
  if (context.value.kind != kTokenLeftCurly) {
    context.ReportError("No left curly");
    return 0;
  }

  std::string bitmap;
  std::string palette;
  bool hasPalette = false;
  int originX = 0, originY = 0;
  int frames = 1;
  int transparency = 0, opacity = 0;
  for (bool ended = false; !ended;) {
    const int result = context.ReadStatement();
    if (result == 1) {
      const CToken& value = context.value;
      switch (context.key.kind) {
        case kKeywordBitmap:
          bitmap = value.text;
          break;
        case kKeywordOrigin:
          if (value.kind != kTokenLeftCurly) {
            context.ReportError("No left curly");
          } else if (ReadPoint(context, originX, originY) == -1) {
            ended = true;
          }
          break;
        case kKeywordFrames:
          frames = value.IntValue();
          break;
        case kKeywordSpeed:
          speed_ = value.IntValue();
          break;
        case kKeywordStatic:
          if (value.kind == kKeywordYes) MakeStatic();
          break;
        case kKeywordPalette:
          palette = value.text;
          hasPalette = true;
          break;
        case kKeywordTransparency:
          transparency = value.IntValue();
          break;
        case kKeywordOpacity:
          opacity = value.IntValue();
          break;
        default:
          context.ReportError("SpriteWorld : Unexpected field");
          // A block of an unknown key is passed over whole.
          if (value.kind == kTokenLeftCurly) SkipBlock(context);
          break;
      }
      continue;
    }
    // Peeked first, so that only the block's own closing brace is consumed and the next read
    // starts behind it. Any other token keeps the loop running.
    const CToken& next = context.Tokenizer()->Peek();
    if (next.kind == kTokenRightCurly) {
      context.Tokenizer()->Next();
      ended = true;
    } else if (next.kind == kTokenEndOfFile) {
      ended = true;
    }
  }

  // The order matters: Load sets one frame and SetFrameCount centres the hotspot, so the origin
  // must come after both. A block without an origin passes (0, 0), not the centre.
  Load((kSpriteFolder + bitmap).c_str());
  SetFrameCount(frames);
  SetHotspot(originX, originY);
  if (hasPalette) SetPalette(::GetPalette(palette.c_str()));
  if (image_ != nullptr) {
    // With transparency 1, opacity 0 selects the light mode, 16 blends at level 16, and 40 selects
    // plain memory at level 0. The last two need an RLE table; without one the storage mode stays
    // as it was.
    const bool coded = image_->RleTable() != nullptr;
    if (transparency == 1 && opacity == 0) {
      image_->SetStorageMode(kStorageRleLight);
    } else if (transparency == 1 && opacity >= 1 && opacity <= 31) {
      if (coded) {
        image_->SetStorageMode(kStorageRleBlended);
        image_->SetAlphaLevel(opacity);
      }
    } else if (transparency == 1 && opacity >= 32) {
      if (coded) {
        image_->SetStorageMode(kStorageMemory);
        image_->SetAlphaLevel(0);
      }
    } else if (transparency == 2 && opacity == 0) {
      image_->SetStorageMode(kStorageRleDark);
    }
  }
  return 0;
}

// With a map zoom of 3 and an own shift of 2, the sum of 5 is held at 4.
int CSprite::MapZoom() const { return std::clamp(zoomShift_ + g_MapZoom, 0, 4); }

CPoint CSprite::ScreenCorner() const {
  CPoint screen;
  // The hotspot is subtracted in world units, before the conversion to the screen.
  WorldToScreenChecked(worldX_ - hotspot_.x, worldY_ - hotspot_.y, screen);
  return screen;
}

int CSprite::Draw(int parameter) {
  if (hidden_ || image_ == nullptr) return 0;
  ApplyAlphaMode();
  // This path keeps the stored target and clip; the one below overwrites both with those of the
  // back buffer.
  if (parameter == kDrawAtWorldPosition) {
    x_ = worldX_;
    y_ = worldY_;
    return CPicture::Draw(parameter);
  }
  if (g_BackBuffer == nullptr) return 0;
  image_->SetZoomShift(MapZoom());
  image_->SetPaletteVariant(paletteVariant_);
  target_ = g_BackBuffer;
  // The bottom limit is the height of the back buffer, not the bottom of the view rectangle.
  clip_ = {g_ViewRect.left, g_ViewRect.top, g_ViewRect.right, g_BackBuffer->Height()};
  const CPoint screen = ScreenCorner();
  image_->BlitRectTo(screen.x, screen.y, frameRect_, &clip_, target_, nullptr, converted_.get());
  return 0;
}

void CSprite::SetPosition(int x, int y) {
  worldX_ = x;
  worldY_ = y;
}

void CSprite::MoveBy(int dx, int dy) {
  worldX_ += dx;
  worldY_ += dy;
}

CPoint CSprite::GetPosition() const { return {worldX_, worldY_}; }

bool CSprite::HitTest(int x, int y) {
  const CPoint screen = ScreenCorner();
  return FrameHit(x - screen.x, y - screen.y, MapZoom());
}

bool CSprite::Intersects(int left, int top, int right, int bottom) {
  const int zoom = MapZoom();
  const CPoint screen = ScreenCorner();
  // The size is shifted to screen pixels: a frame 100 wide at zoom 1 covers 50.
  const int ownRight = screen.x + (frameWidth_ >> zoom);
  const int ownBottom = screen.y + ((image_ ? image_->Height() : 0) >> zoom);
  return ownRight >= left && right >= screen.x && ownBottom >= top && bottom >= screen.y;
}

bool CSprite::Load(const char* fileName) {
  // The kept pixels belong to the old image.
  if (converted_) converted_->Forget();
  LoadImage(fileName);
  SetFrameCount(1);
  return true;
}

void CSprite::SetFrameCount(int n) {
  // At least 1, because it divides the width and bounds the random start frame below.
  frameCount_ = std::max(n, 1);
  frameWidth_ = image_ ? image_->Width() / frameCount_ : 0;
  // The start frame is presentation only.
  SetFrame(platform::PresentationRand() % frameCount_);
  hotspot_ = {GetWidth() / 2, GetHeight() / 2};
}

void CSprite::MakeStatic() {
  // Without a map surface the clip is empty and the target null.
  clip_ = {0, 0, g_MapViewSurface ? g_MapViewSurface->Width() : 0,
           g_MapViewSurface ? g_MapViewSurface->Height() : 0};
  target_ = g_MapViewSurface;
  static_ = true;
}

void CSprite::MakeDynamic() {
  clip_ = g_ViewRect;
  target_ = g_BackBuffer;
  static_ = false;
}

void CSprite::KeepConvertedCopy() {
  if (!converted_) converted_ = std::make_unique<CConvertedCopy>();
}
