// The progress strip at the bottom of the screen during start-up and game preparation: it
// keeps the screen rows it covers, draws a gradient bar, its frame picture and a caption
// over them and puts just that strip on the screen at once.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/element.h"

class CGradientBar;
class CPicture;

class CLoadingBar : public CElement {
 public:
  static constexpr int kTop = 509;
  static constexpr int kRows = 91;
  static constexpr int kCaptionX = 400;
  static constexpr int kCaptionY = 570;
  static constexpr const char* kFrameFile = "gfx\\loadingbar.bmp";
  static constexpr const char* kCaptionFont = "gfx\\fonts\\garamond20bold.bmp";

  // No strip, no caption, percent 0, caption shown.
  CLoadingBar();
  ~CLoadingBar() override;
  CLoadingBar(const CLoadingBar&) = delete;
  CLoadingBar& operator=(const CLoadingBar&) = delete;

  // Keeps the back-buffer rows 509 to 599 (an earlier copy is freed) and makes the bar and
  // the frame picture.
  void Prepare();
  // The kept rows back, the bar at the percent, the picture and the caption, and the strip
  // presented twice. Answers 0.
  int Draw(int parameter) override;
  // The caption is copied; null for none.
  void SetCaption(const char* text);

  int percent = 0;
  bool captionShown = true;

  const char* Caption() const { return caption_ ? caption_->c_str() : nullptr; }
  bool HasStrip() const { return !strip_.empty(); }
  CGradientBar* Bar() const { return bar_.get(); }
  CPicture* Picture() const { return picture_.get(); }

 private:
  std::vector<std::uint8_t> strip_;
  int stripRows_ = 0;
  int stripRowBytes_ = 0;
  std::optional<std::string> caption_;
  std::unique_ptr<CPicture> picture_;
  std::unique_ptr<CGradientBar> bar_;
};
