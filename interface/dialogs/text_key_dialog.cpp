/*
 * Gathers a text from database keys that share a prefix, lays it out above a ranking of countries
 * and keeps a copy of the finished image. Draw puts that copy back before it paints the button and
 * the ranking, so these can change without leaving traces of their earlier state. SetText must run
 * before AddCloseButton, whose Rebuild sizes the window from the filled sections.
 */
#include "interface/dialogs/text_key_dialog.h"

#include <cstring>

#include "core/text_database.h"
#include "core/text_format.h"
#include "media/image.h"
#include "widgets/desktop.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/country/country.h"
#include "world/session/globals.h"

namespace {

std::string Part(const char* prefix, const char* suffix) { return GetText((std::string(prefix) + suffix).c_str()); }

// The rows of the image one after another, and back.
void SaveImage(const CSurface* image, std::vector<std::uint8_t>& saved) {
  // Rows are copied one at a time, at two bytes a pixel, into a buffer without gaps: an image of
  // 100 by 50 gives 50 rows of 200 bytes, 10000 in all. No image leaves the buffer empty.
  saved.clear();
  if (image == nullptr) return;
  const std::size_t row = static_cast<std::size_t>(image->Width()) * 2;
  saved.resize(row * static_cast<std::size_t>(image->Height()));
  for (int y = 0; y < image->Height(); ++y) std::memcpy(saved.data() + row * y, image->Row(y), row);
}

void RestoreImage(CSurface* image, const std::vector<std::uint8_t>& saved) {
  if (image == nullptr) return;
  const std::size_t row = static_cast<std::size_t>(image->Width()) * 2;
  // A copy of another size does not belong to this image and is not written back.
  if (saved.size() != row * static_cast<std::size_t>(image->Height())) return;
  for (int y = 0; y < image->Height(); ++y) std::memcpy(image->Row(y), saved.data() + row * y, row);
}

}  // namespace

CTextKeyDialog::CTextKeyDialog(int owner) : CRankingDialog(owner) {
  for (int i : {0, 1, 2, 3, 6, 7}) SetSectionStyle(i, "gfx\\fonts\\garamond14.bmp", 246, 237, 153);
  for (int i : {4, 5}) SetSectionStyle(i, "gfx\\fonts\\garamond18bold.bmp", 255, 255, 255);
}

void CTextKeyDialog::SetText(const char* prefix) {
  if (prefix == nullptr) prefix = "";
  text_ = Part(prefix, "_HEADER") + ";" + Part(prefix, "_1");
  const std::string second = Part(prefix, "_2");
  if (!second.empty()) {
    text_ += ";" + second;
    // The year goes in before parts 3 to 5 are added, so a placeholder is replaced only in the
    // header and the first two parts.
    text_ = FormatText(text_, {FormatArg::Int(GetEndDate().year)});
    for (const char* suffix : {"_3", "_4", "_5"}) {
      const std::string part = Part(prefix, suffix);
      // The first empty part ends the text: with "_4" empty, "_5" is not looked up.
      if (part.empty()) break;
      text_ += ";" + part;
    }
  }
  // Old sections go first, so that a second call replaces the text.
  ClearSections();
  SplitIntoSections(text_, -1);
}

void CTextKeyDialog::Rebuild() {
  const std::vector<int> ranking = BuildTopFive();
  const int rows = static_cast<int>(ranking.size());
  Layout(60 + SectionsHeight() + rows * CRankingRow::kHeight, GetShieldFileName(owner_), 1, ranking);
  // Saved before the button is drawn; otherwise each Draw would bring back an old picture of it.
  SaveImage(Image(), saved_);
}

void CTextKeyDialog::AddCloseButton() {
  Rebuild();
  MakeButton("RESUME_BUTTON");
  if (g_Desktop != nullptr) g_Desktop->AddWindow(this);
}

int CTextKeyDialog::HandleEvent(CKVEvent* event) {
  const int answer = OfferToButton(event);
  if (answer != 0 && button_->WasClicked()) return 1;
  // The button took the event without a click: answer 3 keeps the window open and the event from
  // the ranking and the base class.
  if (answer != 0) return 3;
  if (OfferToRanking(event) != 0) return 3;
  return CFramedWindow::HandleEvent(event);
}

int CTextKeyDialog::Draw(int parameter) {
  RestoreImage(Image(), saved_);
  DrawButton();
  if (ranking_) {
    ranking_->SetPosition(0, rankingY_);
    ranking_->Draw(0);
  }
  return CFramedWindow::Draw(parameter);
}
