// The credits, front-end screen 10: the lines of db\credits.txt rising over a picture one
// pixel a frame between two bars, over and over, until a click or a key.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frontend/front_end_screen.h"

class CFont;
class CPicture;
class CScrollList;
class CTextLabel;
class Drawable;

class CCreditsScreen : public CFrontEndScreen {
 public:
  static constexpr const char* kBackground = "GFX\\interface\\frontend\\bg_start.bmp";
  static constexpr const char* kFile = "db\\credits.txt";
  static constexpr int kWidth = 780;
  static constexpr int kSlots = 60;
  static constexpr int kMaxLine = 254;

  // Reads the credits; every slot shows the blank line; the credits music.
  CCreditsScreen();
  // The shared shadows are loaded again.
  ~CCreditsScreen() override;

  // A left-button or key release leaves (back); each front-end frame's timer scrolls.
  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;
  int ScreenId() const override { return 10; }
  int NextScreenId() const override { return 0; }

  // One pixel: a new line enters the bottom slot when the last one has risen whole.
  void Scroll();

  // The lines read, in order.
  const std::vector<Drawable*>& Lines() const { return lines_; }
  Drawable* Slot(int i) const { return slots_.at(static_cast<std::size_t>(i)); }
  Drawable* BlankLine() const;
  int PixelsLeft() const { return pixelsLeft_; }
  int NextLine() const { return nextLine_; }
  // The top edge at which Draw puts the line of the slot.
  int SlotTop(int slot) const;
  // A spacer line ('!'): it takes its height but is never drawn.
  static bool IsSpacer(const Drawable* line);

 private:
  void Read();
  void AddLine(const std::string& line, CFont* font);

  std::unique_ptr<CScrollList> list_;
  CFont* defaultFont_ = nullptr;
  std::array<Drawable*, kSlots> slots_{};
  std::unique_ptr<CTextLabel> blank_;
  std::vector<Drawable*> lines_;
  int pixelsLeft_ = 0;
  int nextLine_ = 0;
  std::unique_ptr<CPicture> topBar_;
  std::unique_ptr<CPicture> bottomBar_;
  std::unique_ptr<CPicture> back_;
};
