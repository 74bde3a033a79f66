// The message log: the panel at the bottom left of the game screen listing every message
// shown as a log line, newest at the bottom, each dated. A toggle button shows or hides it;
// a double click on an entry centres the map on the province it is about.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/element.h"
#include "core/list.h"
#include "widgets/drawable.h"

class CFont;
class CImageButton;
class CScrollList;
class CDrawableGroup;

// One log line and the province it is about (-1 none).
struct CMessageRecord {
  explicit CMessageRecord(std::string text) : text(std::move(text)) {}
  std::string text;
  int value = -1;
};

// The word wrap of the log and the settings entries: the wrap width is the width less 20;
// a break at a space indents the next line by four spaces; a line feed or carriage return
// ends the line; a word wider than the line stands alone on its own line.
std::vector<std::string> WrapMessageText(const std::string& text, const CFont* font, int width);

class CMessageLogEntry : public Drawable {
 public:
  static constexpr int kNoType = -1000;

  CMessageLogEntry(const std::string& text, CFont* font, int width);
  ~CMessageLogEntry() override;

  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;
  int GetHeight() const override;
  int GetWidth() const override { return width_; }
  bool HitTest(int px, int py) const override;

  const std::vector<std::string>& Lines() const { return lines_; }
  int type = kNoType;
  CMessageRecord* record = nullptr;  // not owned

 private:
  std::vector<std::string> lines_;
  CFont* font_;
  int width_;
};

class CMessageLog : public CElement {
 public:
  static constexpr int kTrimAbove = 100;

  CMessageLog();
  ~CMessageLog() override;
  CMessageLog(const CMessageLog&) = delete;
  CMessageLog& operator=(const CMessageLog&) = delete;

  // Takes the record; appends its entry and scrolls to the end.
  void AddEntry(CMessageRecord* record, int type);
  // The oldest entry and its record go; nothing on an empty log.
  void RemoveOldest();
  // One RemoveOldest while more than 100 entries are held (one a tick).
  void TrimOnTick();

  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  int EntryCount() const { return static_cast<int>(records_.size()); }
  const CMessageRecord& Record(int index) const { return *records_[static_cast<std::size_t>(index)]; }
  CScrollList& List() { return *list_; }
  CImageButton& ToggleButton() { return *toggle_; }
  int PanelHeight() const { return panelHeight_; }

  bool visible = true;
  bool savedVisible = true;  // the chat panel's copy
  void SaveShown() { savedVisible = visible; }
  void RestoreShown() { visible = savedVisible; }

 private:
  std::vector<std::unique_ptr<CMessageRecord>> records_;
  std::unique_ptr<CScrollList> list_;
  std::unique_ptr<CImageButton> toggle_;
  std::unique_ptr<CDrawableGroup> group_;
  CFont* font_ = nullptr;
  int panelHeight_ = 0;
};

extern CMessageLog* g_MessageLog;

// A new log in place of the old one; the log deleted.
void NewMessageLog();
void DestroyMessageLog();
// The log's entries in the desktop's and the game session's hook tables.
void RegisterMessageLog();
void UnregisterMessageLog();
