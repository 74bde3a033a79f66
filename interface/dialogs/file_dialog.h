// The file selection dialog of the in-game menu: a list of the sub-folders and the saved
// games of the current folder with a parent-folder entry, a name field and OK and CANCEL,
// laid out over the caller's background picture. The caller passes it every event, reads
// its finished and confirmed flags after each, and asks it for the chosen path.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/element.h"

class CEditBox;
class CImageButton;
class CKVEvent;
class CPicture;
class CTextView;

class CFileDialog : public CElement {
 public:
  static constexpr const char* kButtonFile = "gfx\\interface\\btn_saveload.bmp";
  static constexpr const char* kFont = "gfx\\fonts\\garamond18bold.bmp";
  static constexpr const char* kScrollDown = "gfx\\interface\\menu\\scrollbar_bottom.bmp";
  static constexpr const char* kScrollUp = "gfx\\interface\\menu\\scrollbar_top.bmp";
  static constexpr int kNameLength = 128;
  static constexpr int kListWidth = 260;
  static constexpr int kListLines = 15;
  // The upper 16 bits of an entry's value: its kind.
  static constexpr int kFolderKind = 0;
  static constexpr int kFileKind = 1;
  static constexpr int kParentEntry = 0x20000;

  // The background (not owned) anchors the layout; an empty folder is the data folder.
  CFileDialog(const char* title, CPicture* background, const char* defaultName,
              const char* folder, const char* extension);
  ~CFileDialog() override;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // CANCEL, OK, the list and the name field in turn; the first that takes the event
  // decides, and its answer is returned.
  int HandleEvent(CKVEvent* event) override;
  // Over the background the caller drew: the darkened list area, its gold lines, the
  // title, the buttons, the list and the name field.
  int Draw(int parameter) override;

  // The current folder, a backslash and the typed name; the caller adds the extension.
  std::string GetPath() const;

  bool finished = false;
  bool confirmed = false;

  const std::string& Folder() const { return folder_; }
  CTextView& List() const { return *list_; }
  CEditBox& NameField() const { return *name_; }
  CImageButton& OkButton() const { return *ok_; }
  CImageButton& CancelButton() const { return *cancel_; }

 private:
  // A new, empty list of the current folder's entries.
  void Fill();
  // The folder text cut at its last backslash after the first character.
  void GoUp();
  void GoInto(const std::string& name);
  // Parent and folder entries change the folder; true when they did.
  bool Browse(int value);
  // The whole name (less the extension) of the entry with the value; empty when none.
  std::string EntryName(int value) const;

  CPicture* background_;
  std::unique_ptr<CImageButton> cancel_;
  std::unique_ptr<CImageButton> ok_;
  std::unique_ptr<CEditBox> name_;
  std::unique_ptr<CTextView> list_;
  std::string title_;
  std::string extension_;
  std::string folder_;
  // The names of the entries by running number.
  std::vector<std::string> names_;
};
