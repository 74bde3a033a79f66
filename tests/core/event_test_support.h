// Helpers for the event, scheduler and clock tests: a plain event with its own payload,
// and receivers that record what reaches them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/named_object.h"
#include "core/object_id.h"
#include "core/receivers.h"

namespace event_test {

// An event of any type with a payload of the given size (header first, zeroed tail).
class TestEvent : public CKVEvent {
 public:
  TestEvent(int type, const CObjectId& receiver, std::size_t size = 24, int tag = 0)
      : CKVEvent(nullptr), storage_(size, 0) {
    SetPayload(storage_.data());
    CKVEventHeader header;
    header.type = type;
    header.receiver = receiver;
    header.WriteTo(storage_.data());
    if (size >= 24) std::memcpy(storage_.data() + 20, &tag, 4);
  }
  ~TestEvent() override { ++destroyed; }

  std::uint16_t PayloadSize() const override { return static_cast<std::uint16_t>(storage_.size()); }
  int Tag() const {
    int tag = 0;
    if (storage_.size() >= 24) std::memcpy(&tag, storage_.data() + 20, 4);
    return tag;
  }

  static inline int destroyed = 0;

 private:
  std::vector<std::uint8_t> storage_;
};

// Who saw which event, in order.
struct Log {
  std::vector<std::string> seen;
  void Add(const std::string& who, CKVEvent* event) {
    seen.push_back(who + ":" + std::to_string(event->GetType()));
  }
};

struct RecordingReceiver : CReceiverObject {
  RecordingReceiver(Log& log, std::string name, int answer = 3)
      : log(log), name(std::move(name)), answer(answer) {}
  int HandleEvent(CKVEvent* event) override {
    log.Add(name, event);
    return answer;
  }
  Log& log;
  std::string name;
  int answer;
};

struct RecordingObject : CIndexedObject {
  RecordingObject(Log& log, std::string name, const CObjectId& id, int answer = 3)
      : CIndexedObject(id), log(log), name(std::move(name)), answer(answer) {}
  ~RecordingObject() override { log.seen.push_back(name + ":deleted"); }
  int HandleEvent(CKVEvent* event) override {
    log.Add(name, event);
    return answer;
  }
  Log& log;
  std::string name;
  int answer;
};

struct RecordingHolder : CIdHolder {
  RecordingHolder(Log& log, std::string name, int answer = 3)
      : log(log), name(std::move(name)), answer(answer) {}
  int HandleEvent(CKVEvent* event) override {
    log.Add(name, event);
    return answer;
  }
  Log& log;
  std::string name;
  int answer;
};

// A scripted event: a named object that owns a receiver part.
struct RecordingScriptedEvent : CNamedObject, CReceiverObject {
  RecordingScriptedEvent(Log& log, int answer = 3) : log(log), answer(answer) {}
  int HandleEvent(CKVEvent* event) override {
    log.Add("scripted", event);
    return answer;
  }
  Log& log;
  int answer;
};

// A hook that records and answers.
inline receivers::EventHook Recorder(Log& log, std::string name, int answer = 0) {
  return [&log, name, answer](CKVEvent* event) {
    log.Add(name, event);
    return answer;
  };
}

}  // namespace event_test
