/*
 * Reads a marked-up text file into label lines and lets them rise endlessly between two bars. The
 * scroll list creates and owns the lines, while lines_ and slots_ only borrow pointers to them.
 * Each timer tick reaches Scroll through HandleInput and moves everything by one pixel; Draw then
 * works out the positions from the bottom slot upwards, using the line heights and pixelsLeft_.
 * The blank label fills the slots at the start and separates one pass from the next.
 */
#include "frontend/screens/credits.h"

#include <cstdio>

#include "core/event.h"
#include "core/event_types.h"
#include "media/cd_player.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "platform/paths.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"

namespace {

constexpr const char* kDefaultFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kBar = "gfx\\interface\\frontend\\credits\\bar.bmp";
constexpr const char* kBack = "gfx\\interface\\frontend\\credits\\back.bmp";
constexpr int kCreditsMood = 3;
// The inline colour code of white.
constexpr const char* kWhite = "\xA7W";

// The fonts of "#0" to "#8".
constexpr const char* kFonts[9] = {"gfx\\fonts\\arial8.bmp",         "gfx\\fonts\\arial10.bmp",
                                   "gfx\\fonts\\garamond14.bmp",     "gfx\\fonts\\garamond14bold.bmp",
                                   "gfx\\fonts\\garamond14.bmp",     "gfx\\fonts\\garamond14bold.bmp",
                                   "gfx\\fonts\\garamond18bold.bmp", "gfx\\fonts\\garamond20bold.bmp",
                                   "gfx\\fonts\\garamond24bold.bmp"};

// The file is opened in binary mode, so a line can end in a carriage return as well as a line
// feed; both are cut.
std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

CCreditsScreen::CCreditsScreen() : CFrontEndScreen(kBackground) {
  list_ = std::make_unique<CScrollList>(kWidth, 500, 0);
  list_->centred = true;
  list_->defaultColour = CGraphics::MakeColour(246, 237, 153);
  defaultFont_ = FindFont(kDefaultFont);
  if (defaultFont_ != nullptr) list_->font = defaultFont_;
  blank_ = std::make_unique<CTextLabel>(defaultFont_, " ", kWidth, list_->defaultColour, true);
  topBar_ = std::make_unique<CPicture>(kBar);
  bottomBar_ = std::make_unique<CPicture>(kBar);
  back_ = std::make_unique<CPicture>(kBack);
  Read();
  for (Drawable* line : *list_) lines_.push_back(line);
  // The blank label must exist by now: Scroll and Draw use every slot they visit without a null
  // check.
  slots_.fill(blank_.get());
  if (g_MusicMood != nullptr) {
    g_MusicMood->mood = kCreditsMood;
    g_MusicMood->Update();
  }
}

// Once the list is gone, lines_ and slots_ hold dead pointers and must not be followed.
CCreditsScreen::~CCreditsScreen() {
  // The list deletes its lines.
  list_.reset();
  ReloadFrontEndShadows();
}

Drawable* CCreditsScreen::BlankLine() const { return blank_.get(); }

// The first character picks the treatment: @ makes the line white, - drops it, and anything else
// is added unchanged. The list's font is switched for this one line and then set back.
void CCreditsScreen::AddLine(const std::string& line, CFont* font) {
  if (line.empty()) return;
  list_->font = font != nullptr ? font : defaultFont_;
  const std::uint16_t colour = list_->defaultColour;
  switch (line.front()) {
    case '@':
      list_->AddTextColoured((kWhite + WithoutLineEnd(line.substr(1)) + "\n").c_str(), colour);
      break;
    case '-':
      break;
    default:
      // '!' lines are kept as they are: Draw leaves them out.
      list_->AddTextColoured(line.c_str(), colour);
      break;
  }
  list_->font = defaultFont_;
}

// A missing file leaves no lines, and the screen then scrolls blanks. A line longer than 254
// characters arrives in pieces, and each piece is judged by its own first character.
void CCreditsScreen::Read() {
  std::FILE* file = platform::OpenDataFile(kFile, "rb");
  if (file == nullptr) return;
  char buffer[kMaxLine + 1];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    const std::string line(buffer);
    if (line.rfind("-END", 0) == 0) break;
    // The font mark is cut off before AddLine looks at the rest, so marks combine: "#7@Title"
    // gives a white Title in kFonts[7], garamond20bold.
    if (line.size() >= 2 && line[0] == '#' && line[1] >= '0' && line[1] <= '8') {
      AddLine(line.substr(2), FindFont(kFonts[line[1] - '0']));
    } else {
      AddLine(line, defaultFont_);
    }
  }
  std::fclose(file);
}

bool CCreditsScreen::IsSpacer(const Drawable* line) {
  const auto* label = dynamic_cast<const CTextLabel*>(line);
  return label != nullptr && label->FullText()[0] == '!';
}

void CCreditsScreen::Scroll() {
  if (pixelsLeft_ == 0) {
    for (int i = 0; i + 1 < kSlots; ++i) slots_[static_cast<std::size_t>(i)] = slots_[static_cast<std::size_t>(i + 1)];
    const int index = nextLine_ <= 0 ? 0 : nextLine_;
    Drawable* entering = nullptr;
    if (index < static_cast<int>(lines_.size())) {
      entering = lines_[static_cast<std::size_t>(index)];
      nextLine_ = index;
    } else {
      entering = blank_.get();
      nextLine_ = -1;
    }
    slots_[kSlots - 1] = entering;
    pixelsLeft_ = entering->GetHeight();
    ++nextLine_;
  }
  --pixelsLeft_;
}

int CCreditsScreen::SlotTop(int slot) const {
  int top = 600 + pixelsLeft_;
  for (int i = kSlots - 1; i > slot; --i) top -= slots_[static_cast<std::size_t>(i)]->GetHeight();
  return top;
}

int CCreditsScreen::HandleInput(CKVEvent* event) {
  if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
  const int type = event != nullptr ? event->GetType() : -1;
  if (type == _CKVEVT_MOUSELBUP_ || type == _CKVEVT_KEYUP_) {
    SetRunning(false);
    return 1;
  }
  if (type == _CKVEVT_TIMER_TICK_LOOP_) Scroll();
  return 0;
}

int CCreditsScreen::Draw(int /*parameter*/) {
  if (g_BackBuffer == nullptr) return 0;
  g_BackBuffer->Fill(0);
  for (CPicture* picture : {back_.get(), topBar_.get(), bottomBar_.get()}) {
    picture->SetTarget(g_BackBuffer);
    picture->SetClipRect(0, 0, g_BackBuffer->Width(), g_BackBuffer->Height());
  }
  back_->SetPosition(0, 20);
  back_->Draw(0);
  int top = 600 + pixelsLeft_;
  for (int slot = kSlots - 1; slot >= 1; --slot) {
    Drawable* line = slots_[static_cast<std::size_t>(slot)];
    if (slot < kSlots - 1) top -= slots_[static_cast<std::size_t>(slot + 1)]->GetHeight();
    // Skipped only after top has been lowered, so a spacer still leaves its gap.
    if (IsSpacer(line)) continue;
    line->SetTarget(g_BackBuffer);
    line->SetPosition(0, top);
    line->Draw(0);
  }
  // The bars are drawn after the lines, which therefore slide out of sight beneath them.
  topBar_->SetPosition(0, 0);
  topBar_->Draw(0);
  bottomBar_->SetPosition(0, 580);
  bottomBar_->Draw(0);
  return 0;
}
