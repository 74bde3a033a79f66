/*
 * Lets the human player send a line to chosen players and shows the lines received. The entry
 * panel offers each event to its name toggles before the edit box; a toggle's state goes through
 * widget_services into the player table, from which the constructor reads it back. The log is fed
 * by chat events, checks their sender against the same table and removes lines on animation ticks,
 * while its drawing only reads them.
 */
#include "interface/player/chat.h"

#include <algorithm>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "widgets/image_button.h"
#include "widgets/timed_message.h"
#include "widgets/widget_services.h"
#include "world/country/country.h"
#include "world/country/tags.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The index of a line that names no player: a notice of the session.
constexpr int kSystemLine = -1;

CRateLimitedLog& ChatDropLog() {
  static CRateLimitedLog log;
  return log;
}

bool IsOwnCountry(int countryId) {
  return countryId >= 0 && countryId < kCountrySlotCount &&
         g_ControlTypes[static_cast<std::size_t>(countryId)] == kControlLocalPlayer;
}

}  // namespace

// The entry panel

CChatEntryPanel::CChatEntryPanel(int x, int y)
    : CEditBox(x, y, kScreenWidth - x, kMaxLength, FindFont(kFont), g_BackBuffer, nullptr) {
  shadow = true;
  focused = true;
  SetColour(CGraphics::MakeColour(246, 237, 153));
  CFont* font = FindFont(kToggleFont);
  const int h = font != nullptr ? font->GlyphHeight() : 0;
  const std::vector<widget_services::ChatPlayer> players = widget_services::Players();
  const int n = std::min(static_cast<int>(players.size()), kMaxPlayers);
  for (int i = 0; i < n; ++i) {
    const widget_services::ChatPlayer& player = players[static_cast<std::size_t>(i)];
    const int countryId = player.countryId;
    // A skipped player leaves its row empty, because i is both the row and the table index that
    // HandleEvent passes to SetChatRecipient.
    if (countryId < 0 || countryId >= kCountrySlotCount || g_Countries[countryId] == nullptr) continue;
    const char* name = GetCountryName(countryId);
    if (name == nullptr) name = "";
    // Rounds up to a multiple of 4 that is strictly wider than the name: 30 gives 32, and 32 gives
    // 36. The spare pixels separate the four copies that stand side by side in the image.
    const int d = ((font != nullptr ? font->GetTextWidth(name) : 0) + 4) / 4 * 4;
    auto toggle = std::make_unique<CImageButton>(4 * d, h + 1, 16);
    toggle->SetAutoRelease(false);
    if (CCachedImage* image = toggle->Image(); image != nullptr) {
      image->Fill(g_ColourKey);
      if (font != nullptr) {
        font->DrawShadow(name, 0, 0, image, CGraphics::MakeColour(128, 128, 128));
        font->DrawShadow(name, d, 0, image, CGraphics::MakeColour(255, 255, 255));
        font->DrawShadow(name, 2 * d, 0, image, CGraphics::MakeColour(255, 255, 220));
        font->DrawShadow(name, 3 * d, 0, image, CGraphics::MakeColour(64, 64, 64));
      }
      image->SetKeyPixels(true);
    }
    // Rows climb by h + 1: with y 500 and h 14, row 0 stands at 487 and row 1 at 472.
    toggle->SetPosition(x, y - i * (h + 1) - h + 1);
    if (player.chatRecipient) toggle->SetDown();
    // Must follow the recipient state, so that the player's own name ends up raised and disabled
    // even if its flag is set.
    if (IsOwnCountry(countryId)) {
      toggle->SetUp();
      toggle->SetDisabled(true);
      toggle->ShowDisabled();
    }
    toggles_[static_cast<std::size_t>(i)] = std::move(toggle);
  }
  const int rows = n * (h + 1);
  dark_ = {x - 8, y - rows, kScreenWidth, kScreenHeight};
}

// Defined here because unique_ptr needs the complete CImageButton to delete it, and the header
// only declares that class.
CChatEntryPanel::~CChatEntryPanel() = default;

CImageButton* CChatEntryPanel::Toggle(int index) const {
  return index >= 0 && index < kMaxPlayers ? toggles_[static_cast<std::size_t>(index)].get() : nullptr;
}

int CChatEntryPanel::HandleEvent(CKVEvent* event) {
  for (int i = 0; i < kMaxPlayers; ++i) {
    CImageButton* toggle = toggles_[static_cast<std::size_t>(i)].get();
    if (toggle == nullptr || toggle->HandleEvent(event) == 0) continue;
    // A disabled toggle still uses up the event it took, but leaves the recipient flag as it was.
    if (!toggle->IsDisabled()) widget_services::SetChatRecipient(i, toggle->IsDown());
    return 3;
  }
  return CEditBox::HandleEvent(event);
}

int CChatEntryPanel::Draw(int parameter) {
  CSurface* target = Target();
  if (target == nullptr) return 0;
  target->HalveBrightness(dark_);
  for (auto& toggle : toggles_) {
    if (!toggle) continue;
    toggle->SetTarget(target);
    toggle->SetClipRect(0, 0, target->Width(), target->Height());
    toggle->Draw(0);
  }
  return CEditBox::Draw(parameter);
}

// The log

CChatLog::CChatLog() : CElement("Drawable") {}

CChatLog::~CChatLog() = default;

int CChatLog::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  switch (event->GetType()) {
    case APPMSG_CHATSTRING:
      AddLine(*event);
      break;
    case _CKVEVT_TICK_ANIMATIONS_:
      std::erase_if(lines_, [](const ChatLine& line) { return line.timer->IsExpired(); });
      break;
    default:
      break;
  }
  return 0;
}

void CChatLog::AddLine(const CKVEvent& event) {
  const int index = ReadField(event, CKVEvent_APPMSG_CHATSTRING::kPlayer);
  const std::string text = CKVEvent_APPMSG_CHATSTRING::Text(event);
  std::string shown = text;
  if (index != kSystemLine) {
    // A line speaks for its sender alone: from another machine its index must be the
    // sender's own record.
    const std::vector<widget_services::ChatPlayer> players = widget_services::Players();
    const std::uint32_t origin = event.GetOrigin().player;
    const bool known = index >= 0 && index < static_cast<int>(players.size());
    // The range test comes first and keeps the index inside the vector. An origin of 0 skips the
    // comparison; with origin 7, index 2 passes only if players[2].playerId is 7.
    if (!known ||
        (origin != 0 && static_cast<std::uint32_t>(players[static_cast<std::size_t>(index)].playerId) != origin)) {
      ChatDropLog().Log(0, "Chat line dropped: index %d does not belong to player %u", index, origin);
      return;
    }
    const std::string& name = players[static_cast<std::size_t>(index)].name;
    if (!name.empty()) shown = name + " : " + text;
  }
  // The name is already part of the stored text, so later changes to the player table don't alter
  // the line. Each line has its own timer.
  lines_.push_back({shown, std::make_unique<CTimedMessage>(kLineSeconds, nullptr)});
}

int CChatLog::Draw(int /*parameter*/) {
  CFont* font = FindFont(kFont);
  if (font == nullptr || g_BackBuffer == nullptr) return 0;
  const int lineHeight = font->GlyphHeight();
  // With a line height of 18, the first lines stand at 36, 54 and 72.
  int y = 2 * lineHeight;
  for (const ChatLine& line : lines_) {
    font->DrawShadow(line.text.c_str(), kX, y, g_BackBuffer, CGraphics::MakeColour(255, 255, 255));
    y += lineHeight;
  }
  return 0;
}
