/*
 * Keeps one process-wide display state with two 16-bit pages, and sends finished frames to the
 * window's SDL renderer or keeps them in memory when headless. DisplayInit chooses the presenter,
 * DisplaySetMode then builds the pages, callers draw on the back page, and DisplayFlip uploads it
 * and swaps the memory of the two pages. A mode set fails before DisplayInit, and every later one
 * ends the old pages first. The renderer belongs to the window, so its life is checked again
 * before a mode set, a flip or a texture release uses it.
 */
#include "platform/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/window_internal.h"

namespace platform {

Surface::Surface(int width, int height, int pitchBytes)
    : width_(width),
      height_(height),
      pitch_(pitchBytes),
      memory_(static_cast<std::size_t>(pitchBytes) * static_cast<std::size_t>(height), 0) {}

std::uint8_t* Surface::Lock() {
  if (memory_.empty()) return nullptr;
  locked_ = true;
  return memory_.data();
}

void Surface::Unlock() { locked_ = false; }

void Surface::SetColourKey(std::uint16_t key) {
  key_ = key;
  hasKey_ = true;
}

void Surface::BltFastKeyed(int x, int y, Surface& source, const SurfaceRect& rect) {
  // Raising a negative left or top to 0 leaves x and y alone, so the first source pixel kept still
  // lands at (x, y).
  SurfaceRect r = rect;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, source.width_);
  r.bottom = std::min(r.bottom, source.height_);
  // Drop what lies outside this surface.
  if (x < 0) {
    // Left moves on by as much as x was outside: a rect 10 wide drawn at x = -3 gets left 3 and x
    // 0, so its last 7 columns land in columns 0 to 6.
    r.left -= x;
    x = 0;
  }
  if (y < 0) {
    r.top -= y;
    y = 0;
  }
  // Cuts to the room that remains: on a page 640 wide with x = 636, at most 4 columns stay. With x
  // at or past the width, right is no greater than left and the test below returns.
  r.right = std::min(r.right, r.left + (width_ - x));
  r.bottom = std::min(r.bottom, r.top + (height_ - y));
  if (r.left >= r.right || r.top >= r.bottom || memory_.empty() || source.memory_.empty()) return;
  const int n = r.right - r.left;
  for (int row = r.top; row < r.bottom; ++row) {
    // The row offset counts bytes, so it is added before the cast; left counts pixels and is added
    // after it.
    const auto* src = reinterpret_cast<const std::uint16_t*>(
                          source.memory_.data() + static_cast<std::size_t>(row) * source.pitch_) +
                      r.left;
    auto* dst = reinterpret_cast<std::uint16_t*>(
                    memory_.data() + static_cast<std::size_t>(y + row - r.top) * pitch_) +
                x;
    if (source.hasKey_) {
      for (int i = 0; i < n; ++i)
        if (src[i] != source.key_) dst[i] = src[i];
    } else {
      std::memcpy(dst, src, static_cast<std::size_t>(n) * 2);
    }
  }
}

std::uint16_t PresentedFrame::Pixel(int px, int py) const {
  // Also covers a frame that was never captured, whose width and height are 0.
  if (px < 0 || py < 0 || px >= width || py >= height) return 0;
  std::uint16_t v;
  std::memcpy(&v, bytes.data() + static_cast<std::size_t>(py) * pitch + px * 2, 2);
  return v;
}

// The presenter and its two pages.
class DisplayState {
 public:
  bool initialised = false;
  bool headless = true;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::uint32_t textureFormat = SDL_PIXELFORMAT_RGB565;
  std::uint16_t greenMask = kGreenMask565;
  std::unique_ptr<Surface> back, front;
  PresentedFrame frame;
  int headlessPitch = 2048;
  std::uint16_t headlessGreen = kGreenMask565;
  int failModeSets = 0;
  bool failOffscreen = false;

  // Only the pixel memory changes hands. The Surface objects stay, so a pointer from
  // DisplayBackSurface survives a flip, but pixels obtained from Lock before the flip then belong
  // to the front page.
  static void SwapPages(Surface& a, Surface& b) { a.memory_.swap(b.memory_); }

  // The renderer goes with the window; once the window is gone it must not be touched.
  bool RendererAlive() const {
    // SDL is asked which renderer the window has now, and the stored pointer is only compared,
    // since it may dangle once the window is gone.
    SDL_Window* window = detail::MainSdlWindow();
    return renderer != nullptr && window != nullptr && SDL_GetRenderer(window) == renderer;
  }

  void ReleasePages() {
    // Destroying a renderer frees its textures as well, so when the renderer is gone the pointer
    // is just dropped.
    if (texture && RendererAlive()) SDL_DestroyTexture(texture);
    texture = nullptr;
    // Must come before the resets, so that LastPresentedFrame can still give the last picture
    // after a mode set or a release. The green mask is still the old mode's here.
    CaptureFrame();
    back.reset();
    front.reset();
  }

  void CaptureFrame() {
    // With no front page the earlier capture stays as it is.
    if (!headless || !front) return;
    frame.width = front->Width();
    frame.height = front->Height();
    frame.pitch = front->Pitch();
    frame.greenMask = greenMask;
    frame.bytes = front->memory_;
  }
};

namespace {

DisplayState& State() {
  static DisplayState state;
  return state;
}

bool DummyDriver() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && std::strcmp(driver, "dummy") == 0;
}

// The texture format the renderer takes natively: 565 when it can, else 555.
std::uint32_t PickTextureFormat(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_RGB565;
  bool has555 = false;
  for (std::uint32_t i = 0; i < info.num_texture_formats; ++i) {
    // 565 wins wherever it stands in the list: {555, 565} gives 565. When neither is listed, 565
    // is still returned and SDL converts the pixels.
    if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB565) return SDL_PIXELFORMAT_RGB565;
    if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB555) has555 = true;
  }
  return has555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
}

}  // namespace

bool DisplayInit() {
  DisplayState& s = State();
  if (s.initialised) return true;
  s.headless = true;
  SDL_Window* window = detail::MainSdlWindow();
  if (window && !DummyDriver()) {
    // A window has one renderer at most, so an existing one is used before any is created.
    s.renderer = SDL_GetRenderer(window);
    if (!s.renderer)
      s.renderer =
          SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Second try without the demand for acceleration and vertical sync, so that a software
    // renderer will do.
    if (!s.renderer) s.renderer = SDL_CreateRenderer(window, -1, 0);
    if (s.renderer) {
      s.headless = false;
      s.textureFormat = PickTextureFormat(s.renderer);
    } else {
      std::fprintf(stderr, "display: no renderer (%s); presenting headless\n", SDL_GetError());
    }
  }
  // The frame and its flip count start afresh here, not in DisplayRelease, so they can be read
  // after a release.
  s.frame = PresentedFrame{};
  s.initialised = true;
  return true;
}

bool DisplayIsHeadless() { return State().headless; }

bool DisplaySetMode(int width, int height, int bits) {
  DisplayState& s = State();
  if (!s.initialised) return false;
  // The old pages end before the arguments are checked, so a failed mode set leaves no back page.
  s.ReleasePages();
  if (s.failModeSets > 0) {
    --s.failModeSets;
    return false;
  }
  if (bits != 16 || width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  int pitch = width * 2;
  if (s.headless) {
    // The set pitch is a minimum: with 2048, a page 640 wide (1280 bytes) gets 2048, while one
    // 1280 wide gets 2560.
    pitch = std::max(s.headlessPitch, width * 2);
    s.greenMask = s.headlessGreen;
  } else {
    if (!s.RendererAlive()) return false;
    // SDL scales the page to the window from this size and keeps its proportions.
    SDL_RenderSetLogicalSize(s.renderer, width, height);
    s.texture =
        SDL_CreateTexture(s.renderer, s.textureFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!s.texture) {
      std::fprintf(stderr, "display: no texture (%s)\n", SDL_GetError());
      return false;
    }
    s.greenMask = s.textureFormat == SDL_PIXELFORMAT_RGB555 ? kGreenMask555 : kGreenMask565;
  }
  s.back = std::make_unique<Surface>(width, height, pitch);
  s.front = std::make_unique<Surface>(width, height, pitch);
  return true;
}

Surface* DisplayBackSurface() { return State().back.get(); }

std::uint16_t DisplayGreenMask() { return State().greenMask; }

void DisplayFlip() {
  DisplayState& s = State();
  if (!s.back || !s.front) return;
  if (!s.headless && s.texture && s.RendererAlive()) {
    std::uint8_t* pixels = s.back->Lock();
    SDL_UpdateTexture(s.texture, nullptr, pixels, s.back->Pitch());
    s.back->Unlock();
    // Black fills any bars left beside the scaled page.
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
  }
  // The swap and the count happen even when nothing could be shown, so page order does not depend
  // on the window.
  DisplayState::SwapPages(*s.back, *s.front);
  ++s.frame.flips;
}

void DisplayRelease() {
  DisplayState& s = State();
  // Must run while the renderer pointer is still set, or the texture would not be destroyed.
  s.ReleasePages();
  // The renderer belongs to the window; it goes with it.
  s.renderer = nullptr;
  s.initialised = false;
}

Surface* CreateOffscreenSurface(int width, int height) {
  if (State().failOffscreen || width <= 0 || height <= 0 || width > 4096 || height > 4096)
    return nullptr;
  // Rows are packed without padding and start zeroed; the caller owns the surface until
  // ReleaseSurface.
  return new Surface(width, height, width * 2);
}

void ReleaseSurface(Surface* surface) { delete surface; }

const PresentedFrame& LastPresentedFrame() {
  DisplayState& s = State();
  // The front page is copied on request, not at each flip. The returned reference is to shared
  // state that a later capture overwrites.
  s.CaptureFrame();
  return s.frame;
}

void SetHeadlessScreenFormat(int pitchBytes, std::uint16_t greenMask) {
  State().headlessPitch = pitchBytes;
  State().headlessGreen = greenMask == kGreenMask555 ? kGreenMask555 : kGreenMask565;
}

// Each failed mode set uses up one of the count and still ends the current pages.
void FailNextModeSets(int count) { State().failModeSets = count; }

void SetOffscreenSurfacesFail(bool fail) { State().failOffscreen = fail; }

}  // namespace platform
