/*
 * Keeps the running list of messages and draws it over the bottom left of the screen. AddEntry
 * wraps a text into an entry of the scroll list and stores its record; list and records grow at
 * the end and shrink at the front together, so both keep the same order. The one log in use hangs
 * on g_MessageLog, and the registered hooks test that pointer at each call, so they can stay in
 * place while the log is replaced or destroyed.
 */
#include "interface/messages/message_log.h"

#include "core/event.h"
#include "core/event_types.h"
#include "interface/map_view/view_state.h"
#include "interface/messages/message_types.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "widgets/widget_input.h"
#include "widgets/widget_services.h"
#include "world/map/map_tables.h"
#include "world/session/game_session.h"

CMessageLog* g_MessageLog = nullptr;

namespace {

constexpr const char* kLogFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kBoldFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr const char* kToggleFile = "GFX\\interface\\Message_Ena_Disa.bmp";
constexpr const char* kIndent = "    ";

int LineHeightOf(const char* fileName) {
  const CFont* font = FindFont(fileName);
  return font ? font->GlyphHeight() : 14;
}

int ScreenWidth() { return g_BackBuffer ? g_BackBuffer->Width() : 800; }
int ScreenHeight() { return g_BackBuffer ? g_BackBuffer->Height() : 600; }

}  // namespace

// Words are measured with their trailing space, and a line breaks as soon as line and word reach
// the wrap width. Without a font a character counts 6: width 80 gives a wrap of 60, so in "aaaa
// bbbb cccc" the second word makes 30 + 30 and breaks, and the result is three lines, the last two
// indented.
std::vector<std::string> WrapMessageText(const std::string& text, const CFont* font, int width) {
  const int wrap = width - 20;
  auto widthOf = [font](const std::string& s) {
    return font ? font->GetTextWidth(s.c_str()) : static_cast<int>(s.size()) * 6;
  };
  // A line holding nothing but its indent is not closed: a long word at the start of a line
  // stands on that line rather than after an empty one.
  auto holdsText = [](const std::string& line) { return !line.empty() && line != kIndent; };
  std::vector<std::string> lines;
  std::string line;
  std::string word;
  auto addWord = [&] {
    if (widthOf(line) + widthOf(word) >= wrap && holdsText(line)) {
      lines.push_back(line);
      line = kIndent;
    }
    line += word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') {
      word += ' ';
      addWord();
    } else if (c == '\n' || c == '\r') {
      // The pending word stands before the break, so it joins this line if it fits. The next line
      // then starts without an indent, and breaks in a row keep their empty lines.
      if (widthOf(line) + widthOf(word) < wrap || !holdsText(line)) {
        line += word;
        lines.push_back(line);
        line.clear();
      } else {
        lines.push_back(line);
        line = kIndent + word;
      }
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word has no space or break after it to add it. An empty text gives no lines at all.
  addWord();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

CMessageLogEntry::CMessageLogEntry(const std::string& text, CFont* font, int width)
    : lines_(WrapMessageText(text, font, width)), font_(font), width_(width) {}

CMessageLogEntry::~CMessageLogEntry() = default;

// Uses the same step as Draw, the glyph height plus 1: three lines of height 14 take 45.
int CMessageLogEntry::GetHeight() const {
  const int lineHeight = font_ ? font_->GlyphHeight() : 14;
  return static_cast<int>(lines_.size()) * (lineHeight + 1);
}

// The extra 20 on the right matches the margin Draw leaves before the text.
bool CMessageLogEntry::HitTest(int px, int py) const {
  return px >= x_ && px <= x_ + width_ + 20 && py >= y_ && py <= y_ + GetHeight();
}

int CMessageLogEntry::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  const int kind = event->GetType();
  if (kind != _CKVEVT_MOUSERBUP_ && kind != _CKVEVT_MOUSELBUP_ &&
      kind != _CKVEVT_MOUSELBDOUBLECLICK_)
    return 0;
  const int ex = widget_input::EventX(*event);
  const int ey = widget_input::EventY(*event);
  if (!HitTest(ex, ey)) return 0;
  if (kind == _CKVEVT_MOUSERBUP_) {
    // Only the game's message types have a setup dialog (not the desktop's speed line).
    if (type >= 0 && type < kMessageTypeCount) {
      if (auto open = MessageDisplaysForUpdate().openSetupDialog) open(type, ex, ey);
    }
  } else if (kind == _CKVEVT_MOUSELBDOUBLECLICK_ && record && record->value != -1) {
    const CPoint centre = GetProvinceCenter(record->value);
    SetViewCenter(centre.x, centre.y);
    RequestMapRedraw();
  }
  // A plain left click inside has no effect here but is answered as taken too.
  return 3;
}

int CMessageLogEntry::Draw(int) {
  if (font_ == nullptr || target_ == nullptr) return 0;
  // White needs a province as well as the selection, the same test a double click must pass to
  // move the map.
  const bool lit = IsSelected() && record && record->value != -1;
  const std::uint16_t colour = lit ? MakeColour(255, 255, 255) : MakeColour(246, 237, 153);
  const int step = font_->GlyphHeight() + 1;
  int y = y_;
  for (const std::string& line : lines_) {
    font_->Draw(line.c_str(), x_ + 20, y, target_, colour);
    y += step;
  }
  return 0;
}

CMessageLog::CMessageLog() : CElement("MessageLog") {
  const int w = ScreenWidth();
  const int h = ScreenHeight();
  const int l = LineHeightOf(kLogFont);
  const int b = LineHeightOf(kBoldFont);
  font_ = FindFont(kLogFont);
  // With both fonts 14 high the panel is 14 + 5 * 14 = 84. On a screen 600 high the list then
  // starts at 7 + 600 - 98 + 5 = 514 and is 65 high, below the panel's top edge, which Draw puts
  // at 500.
  panelHeight_ = b + 5 * l;
  list_ = std::make_unique<CScrollList>(w - 320, 5 * l - 5, 1);
  list_->SetPosition(8, l / 2 + h - 7 * l + 5);
  toggle_ = std::make_unique<CImageButton>(kToggleFile, 0, static_cast<std::int8_t>(-1));
  toggle_->SetAutoRelease(false);
  toggle_->SetUp();
  toggle_->SetPosition(0, h - panelHeight_ - 15);
  group_ = std::make_unique<CDrawableGroup>();
}

CMessageLog::~CMessageLog() = default;

void CMessageLog::AddEntry(CMessageRecord* record, int type) {
  // Owned at once, so an early exit cannot leak it. The entry keeps a bare pointer, which stays
  // valid as records_ grows because only the unique_ptrs move.
  std::unique_ptr<CMessageRecord> owned(record);
  if (!owned) return;
  auto* entry = new CMessageLogEntry(owned->text, font_, ScreenWidth() - 330);
  entry->type = type;
  entry->record = owned.get();
  entry->SetTarget(list_->Target());
  records_.push_back(std::move(owned));
  list_->Append(entry);
  for (int i = 0; i < 5; ++i) list_->ScrollToEnd();
  toggle_->SetUp();
}

void CMessageLog::RemoveOldest() {
  if (records_.empty() || list_->IsEmpty()) return;
  auto first = list_->First();
  Drawable* entry = first.Node()->item;
  // Read before the node is removed. The entry goes before its record, so no listed entry points
  // at a deleted record.
  list_->RemoveNode(first);
  delete entry;
  records_.erase(records_.begin());
}

void CMessageLog::TrimOnTick() {
  if (EntryCount() > kTrimAbove) RemoveOldest();
}

int CMessageLog::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  // Tried even while the panel is hidden, since this button brings it back; the hidden list itself
  // gets no events.
  if (toggle_->HandleEvent(event) == 3) {
    // A complete click hides a shown panel and shows a hidden one.
    if (toggle_->WasClicked()) visible = !visible;
    return 3;
  }
  if (!visible) return 0;
  return list_->HandleEvent(event);
}

int CMessageLog::Draw(int parameter) {
  if (parameter != 0) return 0;
  const int w = ScreenWidth();
  const int h = ScreenHeight();
  // The place for a hidden panel, replaced below for a shown one. It is set at each draw because
  // visible can also change through RestoreShown.
  toggle_->SetPosition(0, h - toggle_->GetHeight());
  if (visible && g_BackBuffer) {
    toggle_->SetPosition(0, h - panelHeight_ - 15);
    const int top = h - panelHeight_ - 16;
    // Darkened before the list is drawn, so the text is not dimmed with the background.
    g_BackBuffer->HalveBrightness(CRect{0, top, w - 290, h});
    list_->Draw(parameter);
    const std::uint16_t pen = g_BackBuffer->PenColour();
    g_BackBuffer->SetPenColour(CGraphics::MakeColour(128, 128, 128));
    g_BackBuffer->DrawSoftLine(0, top, w - 290, top);
    g_BackBuffer->DrawSoftLine(w - 290, top, w - 290, h);
    g_BackBuffer->SetPenColour(pen);
  }
  toggle_->Draw(parameter);
  return 0;
}

void NewMessageLog() {
  delete g_MessageLog;
  g_MessageLog = new CMessageLog;
}

void DestroyMessageLog() {
  delete g_MessageLog;
  g_MessageLog = nullptr;
}

void RegisterMessageLog() {
  widget_services::Hooks& widgets = widget_services::Registered();
  widgets.messageLogHandleEvent = [](CKVEvent* event) {
    return g_MessageLog ? g_MessageLog->HandleEvent(event) : 0;
  };
  widgets.drawMessageLog = [] {
    if (g_MessageLog) g_MessageLog->Draw(0);
  };
  widgets.addLogMessage = [](const char* text, int type) {
    // The record starts with value -1, so a double click on its entry moves nothing; a null text
    // becomes an empty one.
    if (g_MessageLog) g_MessageLog->AddEntry(new CMessageRecord(text ? text : ""), type);
  };
  widgets.restoreMessageLogShown = [] {
    if (g_MessageLog) g_MessageLog->RestoreShown();
  };
  GetGameSessionHooks().newMessageLog = [] { NewMessageLog(); };
}

// Clears the same five hooks and leaves the log itself to DestroyMessageLog.
void UnregisterMessageLog() {
  widget_services::Hooks& widgets = widget_services::Registered();
  widgets.messageLogHandleEvent = nullptr;
  widgets.drawMessageLog = nullptr;
  widgets.addLogMessage = nullptr;
  widgets.restoreMessageLogShown = nullptr;
  GetGameSessionHooks().newMessageLog = nullptr;
}
