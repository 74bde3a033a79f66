/*
 * Lets the player walk through folders and pick or type a file name. Fill builds the list and
 * names_ together from folder_ and gives each numbered entry a value whose low 16 bits index
 * names_; HandleEvent turns a selected value back into a move to another folder or a text for the
 * name field. A move changes folder_ first and then calls Fill, so the list matches the folder.
 * The result is left in finished and confirmed, and GetPath reads the name field, not the
 * selection.
 */
#include "interface/dialogs/file_dialog.h"

#include <algorithm>
#include <cctype>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_types.h"
#include "core/object_id.h"
#include "core/text_database.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "platform/paths.h"
#include "widgets/button_label.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"
#include "widgets/text_view.h"

namespace {

// std::tolower is undefined for a negative char, so the lambda takes its characters as unsigned
// char. "alpha" sorts before "Zeta" here, where a plain < would put the capital first.
bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](unsigned char x, unsigned char y) {
                                        return std::tolower(x) < std::tolower(y);
                                      });
}

// A backslash anywhere after the first character: the folder has a parent to go up to.
std::size_t ParentCut(const std::string& folder) {
  // In "saves\old" the backslash is at 5, which leaves "saves". The default folder "." has none
  // and gives npos, so it gets no parent entry.
  const std::size_t at = folder.rfind('\\');
  return at != std::string::npos && at > 0 ? at : std::string::npos;
}

// The file with number 2 has the value 0x10002, and the shift gives 1, kFileKind. kParentEntry
// gives 2, which is neither a folder nor a file.
int KindOf(int value) { return value >> 16; }

}  // namespace

// Null texts become empty ones, since a std::string cannot be built from a null pointer. Fill runs
// last and relies on background_, folder_ and extension_ being set by then.
CFileDialog::CFileDialog(const char* title, CPicture* background, const char* defaultName,
                         const char* folder, const char* extension)
    : CElement("Drawable"),
      background_(background),
      title_(title != nullptr ? title : ""),
      extension_(extension != nullptr ? extension : ""),
      folder_(folder != nullptr && *folder != '\0' ? folder : ".") {
  const int bx = background_ != nullptr ? background_->X() : 0;
  const int by = background_ != nullptr ? background_->Y() : 0;
  CFont* font = FindFont(kFont);
  cancel_ = std::make_unique<CImageButton>(kButtonFile, 0, static_cast<std::int8_t>(-1));
  LabelFrontEndButton("CANCEL", *cancel_, font);
  // 240 is the centre of the button, so the left edge depends on its width: a button 100 wide
  // starts at bx + 190.
  cancel_->SetPosition(bx + 240 - cancel_->GetWidth() / 2, by + 380);
  ok_ = std::make_unique<CImageButton>(kButtonFile, 0, static_cast<std::int8_t>(-1));
  LabelFrontEndButton("OK", *ok_, font);
  ok_->SetPosition(bx + 114 - ok_->GetWidth() / 2, by + 380);
  name_ = std::make_unique<CEditBox>(bx + 42, by + 335, kListWidth - 20, kNameLength, font,
                                     g_BackBuffer, defaultName);
  name_->SetColourCode("%777");
  name_->fileNameCharacters = true;
  Fill();
}

CFileDialog::~CFileDialog() {
  // The draw list was handed a plain pointer, so the list has to leave it before the unique_ptr
  // frees the object.
  if (g_DrawList != nullptr && list_ != nullptr) g_DrawList->RemoveAll(list_.get());
}

void CFileDialog::Fill() {
  // The old list leaves the draw list while it still exists; the assignment to list_ below
  // destroys it.
  if (g_DrawList != nullptr && list_ != nullptr) g_DrawList->RemoveAll(list_.get());
  const int bx = background_ != nullptr ? background_->X() : 0;
  const int by = background_ != nullptr ? background_->Y() : 0;
  CFont* font = FindFont(kFont);
  list_ = std::make_unique<CTextView>(bx + 42, by + 16, kListWidth, kListLines, "", font, font,
                                      kScrollDown, kScrollUp);
  list_->centredLines = false;
  // The dialog draws the list itself.
  if (g_DrawList != nullptr) g_DrawList->RemoveAll(list_.get());
  // Numbers restart at 0 with the new list, so names_ has to be emptied in the same pass.
  names_.clear();
  const CObjectId none;
  // The parent entry has a fixed value and takes no place in names_, so the first folder is number
  // 0 with or without it.
  if (ParentCut(folder_) != std::string::npos) list_->AddLineCut("%070[ . . ]", kParentEntry, none);
  // Every entry keeps its whole name: "a.b.kvg" is "a.b", the folder "x.y" is "x.y".
  for (const std::string& name : platform::ListDataFolders(folder_)) {
    const int number = static_cast<int>(names_.size());
    names_.push_back(name);
    list_->AddLineCut(("%070[" + name + "]").c_str(), (kFolderKind << 16) + number, none);
  }
  std::vector<std::string> files;
  const std::string suffix = "." + extension_;
  for (const std::string& file : platform::ListDataFiles(folder_, "*" + suffix)) {
    // A file called just ".kvg" is as long as the suffix and would leave an empty name.
    if (file.size() <= suffix.size()) continue;
    files.push_back(file.substr(0, file.size() - suffix.size()));
  }
  // Sorting comes before the numbering, so each number still leads to its own name. Folders keep
  // the order in which the platform lists them.
  std::sort(files.begin(), files.end(), LessNoCase);
  for (const std::string& name : files) {
    const int number = static_cast<int>(names_.size());
    names_.push_back(name);
    list_->AddLineCut(("%067" + name).c_str(), (kFileKind << 16) + number, none);
  }
}

std::string CFileDialog::EntryName(int value) const {
  // The parent entry must be caught before the mask: 0x20000 & 0xFFFF is 0 and would return the
  // first name.
  if (value < 0 || value == kParentEntry) return {};
  const int number = value & 0xFFFF;
  if (number >= static_cast<int>(names_.size())) return {};
  return names_[static_cast<std::size_t>(number)];
}

void CFileDialog::GoUp() {
  const std::size_t at = ParentCut(folder_);
  if (at == std::string::npos) return;
  // From "saves\old\may" one step leaves "saves\old" and the next "saves", where ParentCut finds
  // nothing more to cut.
  folder_.resize(at);
  Fill();
}

void CFileDialog::GoInto(const std::string& name) {
  if (name.empty()) return;
  folder_ += "\\" + name;
  Fill();
}

// A file or a negative value changes nothing and gives false, which the OK button takes as leave
// to confirm. A move replaces list_, so callers must not hold on to the old list across this call.
bool CFileDialog::Browse(int value) {
  if (value == kParentEntry) {
    GoUp();
    return true;
  }
  if (value >= 0 && KindOf(value) == kFolderKind) {
    GoInto(EntryName(value));
    return true;
  }
  return false;
}

int CFileDialog::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  const int type = event->GetType();
  if (const int answer = cancel_->HandleEvent(event)) {
    if (type == _CKVEVT_MOUSELBUP_) {
      confirmed = false;
      finished = true;
    }
    return answer;
  }
  if (const int answer = ok_->HandleEvent(event)) {
    // With a folder or the parent entry selected, OK opens it and the dialog stays up; otherwise
    // the name in the field is confirmed.
    if (type == _CKVEVT_MOUSELBUP_ && !Browse(list_->GetSelectedValue())) {
      confirmed = true;
      finished = true;
    }
    return answer;
  }
  if (const int answer = list_->HandleEvent(event)) {
    // Read once, before Browse can destroy this list. Releasing the button on a file only copies
    // its name to the field; a double click also confirms.
    const int value = list_->GetSelectedValue();
    const bool file = value >= 0 && KindOf(value) == kFileKind;
    if (type == _CKVEVT_MOUSELBUP_ && file) {
      name_->SetText(EntryName(value).c_str());
    } else if (type == _CKVEVT_MOUSELBDOUBLECLICK_) {
      if (file) {
        name_->SetText(EntryName(value).c_str());
        confirmed = true;
        finished = true;
      } else {
        Browse(value);
      }
    }
    return answer;
  }
  if (const int answer = name_->HandleEvent(event)) {
    if (name_->entered) {
      // Cleared here so that a later event does not confirm a second time.
      name_->entered = false;
      confirmed = true;
      finished = true;
    }
    return answer;
  }
  return 0;
}

int CFileDialog::Draw(int /*parameter*/) {
  if (g_BackBuffer == nullptr) return 0;
  const int bx = background_ != nullptr ? background_->X() : 0;
  const int by = background_ != nullptr ? background_->Y() : 0;
  const int bw = background_ != nullptr ? background_->GetWidth() : 0;
  // Darkening comes first, so that what is drawn afterwards keeps its full brightness. It ends at
  // by + 334; the name field sits below it, in the strip down to by + 354.
  g_BackBuffer->HalveBrightness(CRect{bx + 32, by + 58, bx + 292, by + 334});
  // The pen belongs to the shared back buffer and is put back after the lines.
  const std::uint16_t pen = g_BackBuffer->PenColour();
  g_BackBuffer->SetPenColour(CGraphics::MakeColour(255, 179, 0));
  g_BackBuffer->DrawLine(bx + 32, by + 58, bx + 292, by + 58);
  g_BackBuffer->DrawLine(bx + 32, by + 334, bx + 292, by + 334);
  g_BackBuffer->DrawLine(bx + 32, by + 354, bx + 292, by + 354);
  g_BackBuffer->DrawLine(bx + 32, by + 58, bx + 32, by + 354);
  g_BackBuffer->DrawLine(bx + 292, by + 58, bx + 292, by + 354);
  g_BackBuffer->SetPenColour(pen);
  if (CFont* font = FindFont(kFont))
    font->DrawCentredShadow(title_.c_str(), bx + bw / 2, by + 28, g_BackBuffer,
                            CGraphics::MakeColour(255, 255, 255));
  cancel_->Draw(0);
  ok_->Draw(0);
  list_->Draw(0);
  name_->Draw(0);
  return 0;
}

std::string CFileDialog::GetPath() const { return folder_ + "\\" + name_->Text(); }
