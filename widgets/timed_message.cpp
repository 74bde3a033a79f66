/*
 * Keeps messages that expire by comparison, not by counting down: a message stores the clock's raw
 * period count when it is made, and its end is worked out from that at each question. The list
 * sweeps out finished items on any event it handles, whatever the event's type.
 */
#include "widgets/timed_message.h"

#include <vector>

#include "core/draw_list.h"
#include "widgets/widget_input.h"

CTimedMessageList* g_TimedMessages = nullptr;

CTimedMessage::CTimedMessage(int lifetime, const char* text)
    : CCountdown("TimedMessage"), lifetime_(lifetime), start_(widget_input::RawPeriods()) {
  if (text != nullptr) text_.emplace(text);
}

CTimedMessage::~CTimedMessage() = default;

long long CTimedMessage::End() const {
  // In 64 bits, so that a long lifetime cannot wrap.
  return static_cast<long long>(start_) + static_cast<long long>(lifetime_) * kPeriodsPerUnit;
}

bool CTimedMessage::IsExpired() const { return widget_input::RawPeriods() >= End(); }

int CTimedMessage::SecondsLeft() const {
  // The division drops the remainder: lifetime 5 from period 1000 ends at 1350, so at 1281 the 69
  // periods left give 0 although IsExpired is still false.
  return static_cast<int>((End() - widget_input::RawPeriods()) / kPeriodsPerUnit);
}

int CTimedMessage::HandleEvent(CKVEvent* /*event*/) { return IsExpired() ? 1 : 0; }

CTimedMessageList::CTimedMessageList() : CElement("Drawable") {
  if (g_DrawList != nullptr) g_DrawList->Add(this, kPriority, 0);
}

CTimedMessageList::~CTimedMessageList() {
  if (g_DrawList != nullptr) g_DrawList->RemoveAll(this);
  // The pointers are copied and the list emptied first, so no item is deleted while the list still
  // holds it.
  std::vector<CCountdown*> items;
  for (CCountdown* item : items_) items.push_back(item);
  items_.RemoveAll();
  for (CCountdown* item : items) delete item;
}

void CTimedMessageList::Append(CCountdown* item) {
  if (item != nullptr) items_.Append(item);
}

int CTimedMessageList::HandleEvent(CKVEvent* /*event*/) {
  CListWalk<CList<CCountdown*>> walk(items_);
  for (auto it = items_.First(); it;) {
    // Next steps past the node before it can be removed below.
    auto* node = it.Next();
    if (node->IsRemoved()) continue;
    CCountdown* item = node->item;
    if (item->manual ? item->done : item->IsExpired()) {
      items_.RemoveNode(node);
      delete item;
    }
  }
  return 0;
}

int CTimedMessageList::Draw(int parameter) {
  items_.ForEach([parameter](CCountdown*& item) { item->Draw(parameter); });
  return 0;
}

void CreateTimedMessageList() {
  if (g_TimedMessages == nullptr) g_TimedMessages = new CTimedMessageList;
}

void DestroyTimedMessageList() {
  delete g_TimedMessages;
  g_TimedMessages = nullptr;
}
