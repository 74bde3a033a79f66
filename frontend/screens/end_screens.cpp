/*
 * Shows how a game ended: a heading, the country's points, a scrollable description and an OK
 * button. SetShownGameResult finds out which end screen it was given and passes the result on;
 * SetTexts then picks the music and the text keys and builds the panel. Until SetTexts has run
 * there is no panel, and only the background and the button appear. The session is closed when the
 * panel is made and again when OK is pressed.
 */
#include "frontend/screens/end_screens.h"

#include <cmath>

#include "core/text_database.h"
#include "core/text_format.h"
#include "media/cd_player.h"
#include "media/font.h"
#include "media/graphics.h"
#include "net/session/session.h"
#include "widgets/button_label.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "world/country/country.h"
#include "world/country/tags.h"

namespace {

constexpr const char* kTextFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr const char* kHeadingFont = "gfx\\fonts\\garamond24bold.bmp";
constexpr int kEnterKey = 13;
constexpr int kVictoryMood = 4;
constexpr int kDefeatMood = 5;

void CloseSession() {
  if (g_Session != nullptr) g_Session->Close();
}

void SetMood(int mood) {
  if (g_MusicMood == nullptr) return;
  g_MusicMood->mood = mood;
  g_MusicMood->Update();
}

}  // namespace

// The result panel

CResultPanel::CResultPanel(int countryId, std::string heading, std::string points, std::string description)
    : CElement("Drawable"),
      heading_(std::move(heading)),
      points_(std::move(points)),
      description_(std::move(description)),
      countryId_(countryId) {
  CFont* font = FindFont(kTextFont);
  // Without a font the line height is 0, and the list is made one pixel high.
  const int lineHeight = font != nullptr ? font->GlyphHeight() : 0;
  list_ = std::make_unique<CScrollList>(kListWidth, lineHeight * kListLines + 1, 0);
  if (font != nullptr) list_->font = font;
  list_->defaultColour = CGraphics::MakeColour(255, 255, 255);
  list_->SetPosition(kListX, kListY);
  // Uses the member, because the parameter has already been moved from.
  list_->AddText(description_.c_str());
  // The session ends as soon as a result is shown, without waiting for OK.
  CloseSession();
}

CResultPanel::~CResultPanel() = default;

// The list gets the event for its scrolling, but the answer stays 0, so the panel never claims an
// event.
int CResultPanel::HandleEvent(CKVEvent* event) {
  list_->HandleEvent(event);
  return 0;
}

int CResultPanel::Draw(int /*parameter*/) {
  list_->SetSurface(g_BackBuffer);
  list_->Draw(0);
  if (g_BackBuffer == nullptr) return 0;
  const std::uint16_t colour = CGraphics::MakeColour(246, 237, 153);
  if (CFont* heading = FindFont(kHeadingFont)) heading->DrawCentredShadow(heading_.c_str(), 400, 118, g_BackBuffer, colour);
  if (CFont* text = FindFont(kTextFont)) text->DrawCentredShadow(points_.c_str(), 400, 160, g_BackBuffer, colour);
  return 0;
}

// The end screens

CEndScreen::CEndScreen(const char* background) : CFrontEndScreen(background) {
  ok_ = std::make_unique<CImageButton>(kButtonFile, 0, static_cast<std::int8_t>(kEnterKey));
  // The label is the text of the key that "FEOPT_OK" names.
  LabelFrontEndButton(GetText("FEOPT_OK"), *ok_, FindFont(kTextFont));
  ok_->SetPosition(320, 360);
}

CEndScreen::~CEndScreen() = default;

// Cuts the text to kMaxResultText characters and answers the kept length plus one: 10 characters
// give 11, an empty text gives 1.
int CEndScreen::SetResultText(const std::string& text) {
  resultText_ = text.substr(0, kMaxResultText);
  return static_cast<int>(resultText_.size()) + 1;
}

// The fraction is cut off, not rounded: 12.9 points show as 12. An id outside the table or an
// empty country slot shows 0; the range is checked before the table is read.
int CEndScreen::ShownPoints(int countryId) {
  const CCountry* country = countryId >= 0 && countryId < kCountrySlotCount ? g_Countries[countryId] : nullptr;
  return country != nullptr ? static_cast<int>(std::trunc(country->vp)) : 0;
}

// Any earlier panel is replaced. The points are read once, here, and do not follow later changes
// of the country.
void CEndScreen::MakePanel(int countryId, const char* headingKey, const char* pointsKey, const char* descriptionKey) {
  panel_ = std::make_unique<CResultPanel>(countryId, GetText(headingKey),
                                          FormatText(GetText(pointsKey), {FormatArg::Int(ShownPoints(countryId))}),
                                          GetText(descriptionKey));
}

// The button comes before the panel, which sees only the events the button leaves.
int CEndScreen::HandleInput(CKVEvent* event) {
  if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
  const int answer = ok_->HandleEvent(event);
  if (answer == 0) {
    if (panel_) panel_->HandleEvent(event);
    return 0;
  }
  // Being pressed is enough to leave. Any other answer of the button is passed on without closing
  // the session.
  if (ok_->IsDown() || ok_->WasClicked()) {
    CloseSession();
    return 1;
  }
  return answer;
}

int CEndScreen::Draw(int parameter) {
  CFrontEndScreen::Draw(parameter);
  if (panel_) panel_->Draw(0);
  ok_->Draw(0);
  return 0;
}

CVictoryScreen::CVictoryScreen() : CEndScreen(kBackground) {}

// Only kind 1 selects the first set of texts; every other value gets the second.
void CVictoryScreen::SetTexts(int countryId, int kind) {
  kind_ = kind;
  SetMood(kVictoryMood);
  if (kind_ == 1) {
    MakePanel(countryId, "VICTORY_HEADING_1", "VICTORY_VP_1", "VICTORY_DESC_1");
  } else {
    MakePanel(countryId, "VICTORY_HEADING_2", "VICTORY_VP_2", "VICTORY_DESC_2");
  }
}

CDefeatScreen::CDefeatScreen() : CEndScreen(kBackground) {}

void CDefeatScreen::SetTexts(int countryId) {
  SetMood(kDefeatMood);
  MakePanel(countryId, "DEFEAT_HEADING", "DEFEAT_VP", "DEFEAT_DESC");
}

// A null pointer or a screen of another type fails the cast and is ignored. The kind matters only
// for a victory; a defeat has a single set of texts.
void SetShownGameResult(CFrontEndScreen* screen, const std::string& text, int countryId, int kind) {
  auto* end = dynamic_cast<CEndScreen*>(screen);
  if (end == nullptr) return;
  end->SetResultText(text);
  if (auto* victory = dynamic_cast<CVictoryScreen*>(end)) {
    victory->SetTexts(countryId, kind);
  } else if (auto* defeat = dynamic_cast<CDefeatScreen*>(end)) {
    defeat->SetTexts(countryId);
  }
}
