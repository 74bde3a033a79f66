#include "widgets/timed_message.h"

#include "widgets/widget_input.h"

CTimedMessage::CTimedMessage(int lifetime, const char* text)
    : CElement("TimedMessage"), lifetime_(lifetime), start_(widget_input::RawPeriods()) {
  if (text != nullptr) text_.emplace(text);
}

CTimedMessage::~CTimedMessage() = default;

bool CTimedMessage::IsExpired() const {
  // In 64 bits, so that a long lifetime cannot wrap.
  const long long end =
      static_cast<long long>(start_) + static_cast<long long>(lifetime_) * kPeriodsPerUnit;
  return widget_input::RawPeriods() >= end;
}

int CTimedMessage::HandleEvent(CKVEvent* /*event*/) { return IsExpired() ? 1 : 0; }
