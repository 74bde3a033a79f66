// The message settings page of the in-game options: every message type under three
// headings, each entry with the icon of how its messages come (none, a log line, a box);
// a radio group sets the marked type, DEFAULT gives it the factory setting, OK keeps the
// changes and stores them in the settings record, CANCEL puts every type back.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/element.h"
#include "media/rect.h"
#include "widgets/drawable.h"

class CFont;
class CPicture;
class CRadioGroup;
class CScrollList;
class CTextButton;

// A type's row: the text of its "%s_SETUP" key, wrapped as the log wraps, after its icon.
class CMessageSettingsEntry : public Drawable {
 public:
  CMessageSettingsEntry(int type, CFont* font, int width, const CScrollList* list);
  ~CMessageSettingsEntry() override;

  // A left button release inside marks the entry; the answer is 0, so the list makes it
  // its current item.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;
  int GetHeight() const override;
  int GetWidth() const override { return width_; }
  bool HitTest(int px, int py) const override;

  int Type() const { return type_; }
  bool marked = false;
  // Not owned; null for none.
  CPicture* icon = nullptr;

 private:
  int type_;
  std::vector<std::string> lines_;
  CFont* font_;
  int width_;
  const CScrollList* list_;
};

class CMessageSettingsWindow : public CElement {
 public:
  CMessageSettingsWindow();
  ~CMessageSettingsWindow() override;

  // Builds the page over the host's place and size and saves every type's flags for CANCEL.
  void Open(const CPicture* host);
  // Deletes the page's widgets.
  void Close();
  // 1 when OK or CANCEL closed the page (the host closes it); 0 while closed.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  bool IsOpen() const { return open_; }
  int SelectedType() const { return selectedType_; }
  CMessageSettingsEntry* MarkedEntry() const { return marked_; }
  // Valid while open.
  CScrollList& List() { return *list_; }
  CRadioGroup& Radio() { return *radio_; }
  CTextButton& OkButton() { return *ok_; }
  CTextButton& DefaultButton() { return *default_; }
  CTextButton& CancelButton() { return *cancel_; }
  // The entry of the type; null when closed.
  CMessageSettingsEntry* EntryOf(int type);

 private:
  // The marked entry's icon by the radio choice, and radio 1 off for a proposal.
  void FollowRadio();
  void ShowSelection(int type);

  bool open_ = false;
  int selectedType_ = -1;
  CMessageSettingsEntry* marked_ = nullptr;
  CRect host_{};
  std::unique_ptr<CPicture> logIcon_;
  std::unique_ptr<CPicture> boxIcon_;
  std::unique_ptr<CPicture> background_;
  std::unique_ptr<CScrollList> list_;
  std::unique_ptr<CRadioGroup> radio_;
  std::unique_ptr<CTextButton> ok_;
  std::unique_ptr<CTextButton> default_;
  std::unique_ptr<CTextButton> cancel_;
};

extern CMessageSettingsWindow g_MessageSettingsWindow;

// The in-game options' hook: a page element that opens the settings over the background
// and closes them when it goes.
void RegisterMessageSettingsWindow();
void UnregisterMessageSettingsWindow();
