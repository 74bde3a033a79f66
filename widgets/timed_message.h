// A countdown on the game clock's raw timer periods: it expires when the period count
// reaches its start plus lifetime x 70 (about a second a unit). It may carry a text for the
// in-game message list; the message box keeps one without text as its lifetime.
#pragma once
#include <optional>
#include <string>

#include "core/element.h"

class CTimedMessage : public CElement {
 public:
  static constexpr int kPeriodsPerUnit = 70;

  // Starts counting now; the text (null for none) is copied.
  CTimedMessage(int lifetime, const char* text);
  ~CTimedMessage() override;

  // 1 for any event once expired, else 0.
  int HandleEvent(CKVEvent* event) override;

  bool IsExpired() const;
  // Null without a text.
  const char* Text() const { return text_ ? text_->c_str() : nullptr; }
  int StartPeriod() const { return start_; }
  int Lifetime() const { return lifetime_; }

 private:
  int lifetime_;
  int start_;
  std::optional<std::string> text_;
};
