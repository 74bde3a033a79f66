/*
 * Keeps a growing list of lines and shows a window of them that starts at firstShown_. Wrapped and
 * cut texts both end in AddLine, which scrolls to the newest line and switches the scrollbar on
 * when the rows run out. Events change firstShown_, selected_ and hovered_, and drawing reads
 * these to place the knob and colour the lines. While the knob is dragged the direction turns
 * round: knobY_ is stored by one event and firstShown_ is worked out from it at the start of the
 * next.
 */
#include "widgets/text_view.h"

#include <algorithm>
#include <cstdint>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_types.h"
#include "media/font.h"
#include "media/image.h"
#include "widgets/widget_input.h"

namespace {

constexpr const char* kSelectableCode = "%057";
constexpr const char* kHighlightCode = "%777";
constexpr const char* kPlainCode = "%333";
constexpr const char* kTitleCode = "%000";

// Without a font each character measures 0, so nothing wraps or is cut for width.
int CharWidth(const CFont* font, unsigned char c) {
  return font != nullptr ? font->CharWidth(c) : 0;
}

// Characters beyond the limit are dropped silently.
void AppendChar(std::string& s, char c) {
  if (s.size() < CTextView::kMaxLineLength) s.push_back(c);
}

void AppendText(std::string& s, const std::string& text) {
  for (char c : text) AppendChar(s, c);
}

// Callers treat a code as four bytes, this lead byte included.
bool IsCodeStart(unsigned char c) { return c == '%' || c == 0xA7; }

}  // namespace

CTextView::CTextView(int x, int y, int width, int linesShown, const char* title, CFont* titleFont,
                     CFont* lineFont, const char* downImage, const char* upImage)
    : x_(x),
      y_(y),
      width_(width),
      right_(x + width),
      linesShown_(std::max(linesShown, 0)),
      titleFont_(titleFont),
      lineFont_(lineFont),
      lineHeight_(lineFont != nullptr ? lineFont->GlyphHeight() : 0),
      title_(std::string(kHighlightCode) + (title != nullptr ? title : "")),
      target_(g_BackBuffer) {
  // With y 100 and 5 rows of 16 pixels, bottom_ is 190 and titleY_ is 116.
  bottom_ = y_ + linesShown_ * lineHeight_ + 10;
  titleY_ = y_ + lineHeight_;
  if (upImage != nullptr) up_ = std::make_unique<CImageButton>(upImage, 0, -1);
  if (downImage != nullptr) down_ = std::make_unique<CImageButton>(downImage, 0, -1);
  knob_ = std::make_unique<CImageButton>(kKnobFile, 0, -1);
  // The arrows may be missing, but the knob is made in every view, which lets HandleEvent release
  // it without a test.
  for (CImageButton* button : {up_.get(), down_.get(), knob_.get()}) {
    if (button == nullptr) continue;
    button->SetTarget(target_);
    if (button->Image() != nullptr) button->Image()->SetKeyPixels(true);
  }
  if (g_DrawList != nullptr) g_DrawList->Add(this, kDrawPriority, 0);
}

CTextView::~CTextView() {
  // The draw list holds a plain pointer to this view, which must be gone before the view is.
  if (g_DrawList != nullptr) g_DrawList->RemoveAll(this);
}

void CTextView::SetSurface(CSurface* image) {
  target_ = image;
  for (CImageButton* button : {up_.get(), down_.get(), knob_.get()}) {
    if (button != nullptr) button->SetTarget(image);
  }
}

// With 12 lines and 5 rows the last valid first line is 7; with fewer lines than rows it is 0.
int CTextView::MaxFirstLine() const { return std::max(LineCount() - linesShown_, 0); }

int CTextView::RowTop(int i) const {
  const int titleHeight = titleFont_ != nullptr ? titleFont_->GlyphHeight() : 0;
  return titleY_ + titleHeight + 10 + i * lineHeight_;
}

// Must run before the button positions are used for the knob's travel, hit tests or drawing, since
// the constructor doesn't place them.
void CTextView::PlaceButtons() {
  const int titleHeight = titleFont_ != nullptr ? titleFont_->GlyphHeight() : 0;
  if (up_) up_->SetPosition(right_, titleY_ + titleHeight);
  if (down_) down_->SetPosition(right_, bottom_ + 8);
}

// Pixels between the bottom of the upper arrow and the top of the lower one: arrows at 100 and
// 216, each 16 high, give 100.
int CTextView::KnobTravel() const {
  if (!up_ || !down_) return 0;
  return down_->Y() - up_->Y() - up_->GetHeight();
}

void CTextView::AddLine(const char* text, int value, bool selectable, const CObjectId& id,
                        const char* fullText) {
  Line line;
  line.value = value;
  line.id = id;
  line.selectable = selectable;
  line.text = text != nullptr ? text : "";
  line.fullText = fullText != nullptr ? fullText : line.text;
  lines_.push_back(std::move(line));
  if (LineCount() > linesShown_) {
    scrollbar_ = true;
    firstShown_ = LineCount() - linesShown_;
  }
  // A drag left on would make the next event set firstShown_ from the old knob position and undo
  // the scroll to the new line.
  dragging_ = false;
}

// Greedy wrapping with two buffers: line holds the finished words, word the one being read. w is
// the width of both together, and n counts the spaces since the line began, so n above 0 means
// there is a place to break.
void CTextView::AddText(const char* text, const char* colourCode, bool keepPosition) {
  const std::string code = colourCode != nullptr ? colourCode : "";
  const int limit = width_;
  std::string line = code;
  std::string word;
  int w = 0;
  int n = 0;
  auto addLine = [&](const std::string& s) { AddLine(s.c_str(), 0, true, g_NullId); };
  const auto* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  while (*p != '\0') {
    const unsigned char c = *p;
    // A real line break and the two characters backslash and n both end the line. Two breaks in a
    // row add a line that holds just the colour code.
    if (c == '\n' || c == '\r' || (c == '\\' && p[1] == 'n')) {
      AppendText(line, word);
      addLine(line);
      word.clear();
      line = code;
      w = 0;
      n = 0;
      p += c == '\\' ? 2 : 1;
      continue;
    }
    if (c == ' ') {
      AppendText(line, word);
      AppendChar(line, ' ');
      word.clear();
      w += CharWidth(lineFont_, ' ');
      ++n;
      ++p;
      continue;
    }
    if (IsCodeStart(c) || c == '\\') {
      // An inline code goes into the word without width; a backslash before anything but
      // 'n' is dropped and the code is taken from the character after it.
      if (c == '\\') ++p;
      for (int k = 0; k < 4 && *p != '\0'; ++k, ++p) AppendChar(word, static_cast<char>(*p));
      continue;
    }
    AppendChar(word, static_cast<char>(c));
    w += CharWidth(lineFont_, c);
    ++p;
    if (w > limit) {
      // The line goes out without the unfinished word, which moves to the next line and is
      // measured again because w still included the old line.
      if (n > 0) {
        addLine(line);
        line = code;
        w = lineFont_ != nullptr ? lineFont_->GetTextWidth(word.c_str()) : 0;
        n = 0;
      } else {
        // A single word wider than the view is split before the character that overflowed. With
        // limit 100 and letters 10 wide, ten letters go out and the eleventh starts the next line.
        const char last = word.back();
        word.pop_back();
        addLine(code + word);
        word.assign(1, last);
        w = CharWidth(lineFont_, static_cast<unsigned char>(last));
        n = 0;
      }
    }
  }
  if (!word.empty()) {
    AppendText(line, word);
    AppendChar(line, ' ');
  }
  // Runs even when nothing is left over, so an empty or null text still adds one line.
  addLine(line);
  selectionOn = false;
  centredLines = false;
  // AddLine may have scrolled to the end by now; keepPosition leaves the view there.
  if (!keepPosition) firstShown_ = 0;
}

void CTextView::AddLineCut(const char* text, int value, const CObjectId& id) {
  const std::string full = text != nullptr ? text : "";
  const int limit = width_ - 30;
  // Inline colour codes are taken whole and take no room.
  std::string cut;
  std::size_t lastUnit = 0;
  int sum = 0;
  std::size_t i = 0;
  while (i < full.size()) {
    const auto c = static_cast<unsigned char>(full[i]);
    const std::size_t unit = IsCodeStart(c) ? std::min<std::size_t>(4, full.size() - i) : 1;
    const int unitWidth = unit == 1 ? CharWidth(lineFont_, c) : 0;
    // Reaching the limit exactly already counts as too wide.
    if (sum + unitWidth >= limit) break;
    sum += unitWidth;
    lastUnit = cut.size();
    cut.append(full, i, unit);
    i += unit;
  }
  if (i < full.size()) {
    // The last accepted unit is taken back to make room for the dots. With width 130 the limit is
    // 100; letters 10 wide stop after nine, and eight are kept before "...". Cutting at a unit's
    // start never splits a colour code.
    cut.resize(lastUnit);
    cut += "...";
  }
  AddLine(cut.c_str(), value, true, id, full.c_str());
}

int CTextView::GetSelectedValue() const {
  if (selected_ < 0 || selected_ >= LineCount()) return -1;
  return LineAt(selected_).value;
}

const char* CTextView::GetSelectedText() const {
  if (selected_ < 0 || selected_ >= LineCount()) return nullptr;
  // Points into the stored line, so adding lines can make it invalid.
  return LineAt(selected_).fullText.c_str();
}

// Returns an index into all lines, not a row number. Both edges of a row count: with rows 16 high
// from y 100, y 116 belongs to the first two rows and the upper one wins, unless selectableOnly
// rules it out.
int CTextView::LineAtPoint(int px, int py, bool selectableOnly) const {
  if (px < x_ || px > right_) return -1;
  for (int i = 0; i < linesShown_; ++i) {
    const int index = firstShown_ + i;
    if (index >= LineCount()) break;
    const int top = RowTop(i);
    if (py < top || py > top + lineHeight_) continue;
    if (!selectableOnly || LineAt(index).selectable) return index;
  }
  return -1;
}

// The scrollbar gets the event first and returns 3 when the knob, groove or wheel used it, which
// leaves the selection and hover state untouched. A chosen line also returns 3; scrolling by an
// arrow alone returns 0.
int CTextView::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  const int type = event->GetType();
  const int ex = widget_input::EventX(*event);
  const int ey = widget_input::EventY(*event);
  bool upRepeat = false;
  bool downRepeat = false;

  if (scrollbar_ && up_ && down_) {
    PlaceButtons();
    const int travel = KnobTravel();
    const int spare = LineCount() - linesShown_;
    const std::int64_t step = spare > 0 ? static_cast<std::int64_t>(travel) * 65536 / spare : 0;
    const int trackTop = up_->Y() + up_->GetHeight() / 2;
    if (dragging_) {
      int best = 0;
      for (int i = 0; i <= MaxFirstLine(); ++i) {
        if (trackTop + (i * step) / 65536 <= knobY_) best = i;
      }
      firstShown_ = best;
    }
    // The buttons must see the event before their down and repeat states are read.
    up_->HandleEvent(event);
    down_->HandleEvent(event);
    knob_->HandleEvent(event);
    upRepeat = up_->Repeat();
    downRepeat = down_->Repeat();
    if (type == _CKVEVT_MOUSELBDOWN_) {
      if (knob_->IsDown()) {
        knobY_ = knob_->Y();
        // Remembers where the knob was gripped, so it keeps that distance to the mouse while held.
        knobGrab_ = ey - knobY_;
        return 3;
      }
      // A press on the groove counts in the middle half of the arrow's width: for an arrow 16 wide
      // at x 200, from 204 to 212. The list jumps at the next event, through dragging_.
      const int upX = up_->X();
      const int upW = up_->GetWidth();
      if (ex >= upX + upW / 4 && ex <= upX + 3 * upW / 4 && ey >= up_->Y() + up_->GetHeight() &&
          ey <= down_->Y()) {
        knobY_ = ey;
        dragging_ = true;
        return 3;
      }
    }
    if (type == widget_input::kMouseWheelEvent && x_ < ex && ex < right_ && titleY_ < ey &&
        ey < bottom_) {
      firstShown_ =
          std::clamp(firstShown_ + widget_input::EventParameter(*event), 0, MaxFirstLine());
      return 3;
    }
    if (type == _CKVEVT_MOUSELBHELD_ && knob_->IsDown()) {
      // Releases the arrows while the knob is held, and the clamp keeps it on its track.
      up_->SetUp();
      down_->SetUp();
      knobY_ = std::clamp(ey - knobGrab_, trackTop, trackTop + travel);
      dragging_ = true;
      return 3;
    }
  }

  doubleClicked_ = false;
  previouslySelected_ = selected_;
  if (type == _CKVEVT_MOUSELBUP_ || type == _CKVEVT_KEYUP_) {
    dragging_ = false;
    knob_->SetUp();
  }
  // An arrow moves one line per repeat and ends a drag, which would otherwise overwrite the new
  // position.
  if (upRepeat) {
    firstShown_ = std::max(firstShown_ - 1, 0);
    dragging_ = false;
  }
  if (downRepeat) {
    firstShown_ = std::min(firstShown_ + 1, MaxFirstLine());
    dragging_ = false;
  }
  if (!selectionOn || lines_.empty()) return 0;

  if (type == _CKVEVT_MOUSELBUP_ || type == _CKVEVT_MOUSELBDOUBLECLICK_) {
    const int index = LineAtPoint(ex, ey, true);
    if (index >= 0) {
      selected_ = index;
      widget_input::PlayClickSound();
      if (type == _CKVEVT_MOUSELBDOUBLECLICK_) doubleClicked_ = true;
      return 3;
    }
  }
  // Hover follows the current mouse position rather than the event's, and includes lines that
  // can't be selected.
  int mx = -1;
  int my = -1;
  widget_input::MousePosition(mx, my);
  hovered_ = LineAtPoint(mx, my, false);
  return 0;
}

// Puts the state's colour code before the line. A lit line that starts with a '%' code loses those
// four characters: "%123Go" becomes "%777%777Go".
std::string CTextView::DecoratedLine(int index) const {
  const Line& line = LineAt(index);
  const bool lit = index == selected_ || index == hovered_;
  if (!selectionOn) return kPlainCode + line.text;
  if (lit) {
    if (!line.text.empty() && line.text[0] == '%') {
      return kHighlightCode + std::string(kHighlightCode) +
             (line.text.size() > 4 ? line.text.substr(4) : std::string());
    }
    return kHighlightCode + line.text;
  }
  return (line.selectable ? kSelectableCode : kPlainCode) + line.text;
}

int CTextView::Draw(int /*parameter*/) {
  if (!shown || !visible || target_ == nullptr) return 0;
  const std::uint16_t white = 0xFFFF;
  if (scrollbar_ && up_ && down_) {
    PlaceButtons();
    // The groove: four painted columns; the fifth is the key colour and left as it is.
    const std::uint16_t colours[4] = {
        CGraphics::MakeColour(49, 49, 49), CGraphics::MakeColour(255, 251, 247),
        CGraphics::MakeColour(107, 105, 107), CGraphics::MakeColour(41, 41, 41)};
    const int left = up_->X() + up_->GetWidth() / 2 - 2;
    const int top = up_->Y() + up_->GetHeight();
    const int end = std::min(down_->Y(), target_->Height() - 1);
    // Pixels are written directly as 16-bit values, so other depths get no groove, and rows and
    // columns are clipped by hand to stay inside the surface.
    if (target_->BitsPerPixel() == 16 && target_->Lock() != nullptr) {
      for (int row = std::max(top, 0); row < end; ++row) {
        auto* pixels = reinterpret_cast<std::uint16_t*>(target_->Row(row));
        for (int c = 0; c < 4; ++c) {
          if (left + c >= 0 && left + c < target_->Width()) pixels[left + c] = colours[c];
        }
      }
    }
    target_->Unlock();
    const int spare = LineCount() - linesShown_;
    const std::int64_t offset =
        spare > 0 ? static_cast<std::int64_t>(firstShown_) * KnobTravel() * 65536 / spare : 0;
    knob_->SetPosition(right_, up_->Y() + up_->GetHeight() / 2 + static_cast<int>(offset / 65536));
    up_->Draw(0);
    down_->Draw(0);
    knob_->Draw(0);
  }

  const int middle = centreOnTarget ? target_->Width() / 2 : x_ + width_ / 2;
  if (titleFont_ != nullptr) {
    const std::string title = kTitleCode + title_;
    if (titleCentred) {
      titleFont_->DrawCentred(title.c_str(), middle, titleY_, target_, white);
    } else {
      titleFont_->Draw(title.c_str(), x_, titleY_, target_, white);
    }
  }
  for (int i = 0; i < linesShown_; ++i) {
    const int index = firstShown_ + i;
    if (index >= LineCount()) break;
    const std::string text = DecoratedLine(index);
    if (centredLines) {
      // Centred lines use the title font but keep the row spacing of the line font.
      if (titleFont_ != nullptr) {
        titleFont_->DrawCentred(text.c_str(), middle, RowTop(i), target_, white);
      }
    } else if (lineFont_ != nullptr) {
      lineFont_->Draw(text.c_str(), x_, RowTop(i), target_, white);
    }
  }
  return 0;
}
