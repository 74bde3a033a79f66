// Countdowns on the game clock's raw timer periods. A timed message expires when the period
// count reaches its start plus lifetime x 70 (about a second a unit); it may carry a text.
// The message box keeps one without text as its lifetime, the pause element its 5 and 30
// seconds. The timed-message list (g_TimedMessages) draws its items above the map and the
// windows and deletes each once it has expired, or, for a manual item, once it is done.
#pragma once
#include <optional>
#include <string>

#include "core/date.h"
#include "core/element.h"
#include "core/list.h"

// The base of the list's items: an item with the manual flag goes when its done flag is
// set, any other when it expires.
class CCountdown : public CElement {
 public:
  CCountdown() : CElement("Drawable") {}
  explicit CCountdown(const char* name) : CElement(name) {}

  // Whether the item's time has run out; never for the base.
  virtual bool IsExpired() const { return false; }

  bool manual = false;
  bool done = false;
  // Not read by the list.
  CDate date{19, 10, 1971};
};

class CTimedMessage : public CCountdown {
 public:
  static constexpr int kPeriodsPerUnit = 70;

  // Starts counting now; the text (null for none) is copied.
  CTimedMessage(int lifetime, const char* text);
  ~CTimedMessage() override;

  // 1 for any event once expired, else 0.
  int HandleEvent(CKVEvent* event) override;

  bool IsExpired() const override;
  // The whole seconds (units of 70 periods) still to run; 0 or below once expired.
  int SecondsLeft() const;
  // Null without a text.
  const char* Text() const { return text_ ? text_->c_str() : nullptr; }
  int StartPeriod() const { return start_; }
  int Lifetime() const { return lifetime_; }

 private:
  long long End() const;

  int lifetime_;
  int start_;
  std::optional<std::string> text_;
};

// The items in the order appended, owned; the list's drawing entry is at priority 2499.
class CTimedMessageList : public CElement {
 public:
  static constexpr int kPriority = 2499;

  // Joins the draw list when there is one.
  CTimedMessageList();
  // Leaves the draw list and deletes every item.
  ~CTimedMessageList() override;
  CTimedMessageList(const CTimedMessageList&) = delete;
  CTimedMessageList& operator=(const CTimedMessageList&) = delete;

  // The list owns the item from now on.
  void Append(CCountdown* item);
  // Every item that is done (manual) or has expired is removed and deleted; answers 0.
  int HandleEvent(CKVEvent* event) override;
  // Every item's Draw in list order.
  int Draw(int parameter) override;

  int Count() const { return items_.Count(); }
  CList<CCountdown*>& Items() { return items_; }

 private:
  CList<CCountdown*> items_;
};

// Start-up makes it, shutdown deletes it; null outside.
extern CTimedMessageList* g_TimedMessages;
void CreateTimedMessageList();
void DestroyTimedMessageList();
