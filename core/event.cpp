/*
 * Reads and writes the event header inside the raw payload, routes an event to its receiver, and
 * offers the posting functions that set an event's flags before it is scheduled or dispatched. The
 * send flag makes Dispatch queue a network copy when a session is open; the local flag lets it go
 * on to a handler here. The receiver's id then picks the route: the system chain, an indexed
 * object, a registered receiver, or a game object or country. Most posting functions differ just
 * in flags, date and whether they dispatch at once.
 */
#include "core/event.h"

#include <cstring>

#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/list.h"
#include "core/named_object.h"
#include "core/net_event.h"
#include "core/receivers.h"
#include "core/scheduler.h"

COwningList* g_CountryList = nullptr;

// CKVEventHeader

CKVEventHeader CKVEventHeader::ReadFrom(const std::uint8_t* payload) {
  // The payload must hold a whole header, as nothing is checked here. memcpy is used because the
  // fields need not be aligned for their types.
  CKVEventHeader header;
  std::memcpy(&header.type, payload + kTypeOffset, 4);
  std::memcpy(header.reserved, payload + kReservedOffset, 4);
  std::memcpy(&header.date.day, payload + kDateOffset, 1);
  std::memcpy(&header.date.month, payload + kDateOffset + 1, 1);
  std::memcpy(&header.date.year, payload + kDateOffset + 2, 2);
  header.receiver = CObjectId::ReadImage(payload + kReceiverOffset);
  return header;
}

void CKVEventHeader::WriteTo(std::uint8_t* payload) const {
  std::memcpy(payload + kTypeOffset, &type, 4);
  std::memcpy(payload + kReservedOffset, reserved, 4);
  std::memcpy(payload + kDateOffset, &date.day, 1);
  std::memcpy(payload + kDateOffset + 1, &date.month, 1);
  std::memcpy(payload + kDateOffset + 2, &date.year, 2);
  // Cleared first, so that any byte WriteImage leaves alone is zero and not old memory.
  std::memset(payload + kReceiverOffset, 0, CObjectId::kImageSize);
  receiver.WriteImage(payload + kReceiverOffset);
}

// CKVEvent header fields

int CKVEvent::GetType() const {
  std::int32_t type = 0;
  // An event without a payload reads as type 0.
  if (payload_) std::memcpy(&type, payload_ + CKVEventHeader::kTypeOffset, 4);
  return type;
}

void CKVEvent::SetType(int type) {
  const std::int32_t value = type;
  if (payload_) std::memcpy(payload_ + CKVEventHeader::kTypeOffset, &value, 4);
}

CDate CKVEvent::GetDate() const {
  CDate date;
  if (!payload_) return date;
  const std::uint8_t* p = payload_ + CKVEventHeader::kDateOffset;
  std::memcpy(&date.day, p, 1);
  std::memcpy(&date.month, p + 1, 1);
  std::memcpy(&date.year, p + 2, 2);
  return date;
}

void CKVEvent::SetDate(const CDate& date) {
  if (!payload_) return;
  std::uint8_t* p = payload_ + CKVEventHeader::kDateOffset;
  std::memcpy(p, &date.day, 1);
  std::memcpy(p + 1, &date.month, 1);
  std::memcpy(p + 2, &date.year, 2);
}

CObjectId CKVEvent::GetReceiver() const {
  return payload_ ? CObjectId::ReadImage(payload_ + CKVEventHeader::kReceiverOffset) : g_NullId;
}

void CKVEvent::SetReceiver(const CObjectId& receiver) {
  if (payload_) receiver.WriteImage(payload_ + CKVEventHeader::kReceiverOffset);
}

// The router

namespace {

// The system handler chain of events addressed to (-1, -1).
int DispatchToSystem(CKVEvent* event) {
  // An open dialog comes first: any nonzero answer keeps the event from everything below.
  if (const int answer = receivers::ModalDialogHandleEvent(event)) return answer;

  const int type = event->GetType();
  // Also when no game runs; without a player country nobody takes it.
  if (type == _CKVEVT_GAME_WINNER_) return receivers::PlayerCountryHandleEvent(event);

  if (!receivers::IsGameRunning()) return receivers::FrontEndHandleEvent(event);

  // The answers of the clock, the game session and the request dispatcher are ignored, so none of
  // them can stop the event. Of this group only the session can, by answering 3.
  if (g_GameClock) g_GameClock->HandleEvent(event);
  receivers::GameSessionHandleEvent(event);
  receivers::RequestDispatcherHandleEvent(event);
  if (receivers::SessionHandleEvent(event) == 3) return 3;

  int answer = 0;
  if (receivers::GameStarted()) {
    receivers::MapViewHandleEvent(event);
    answer = receivers::DesktopHandleEvent(event);
    // The countries are asked only when the desktop left the event unhandled.
    if (answer == 0 && g_CountryList) answer = g_CountryList->Poll(event);
  }
  // Comes last, so the handlers above see the event before the clock starts counting; the 3
  // replaces whatever they answered.
  if (type == _CKVEVT_START_GAME_TIMER_ && g_GameClock && g_GameClock->HasTimer()) {
    receivers::ClearHoldFlag();
    g_GameClock->StartCounting();
    return 3;
  }
  return answer;
}

}  // namespace

namespace {
DispatchObserver g_DispatchObserver = nullptr;
}  // namespace

void SetDispatchObserver(DispatchObserver observer) { g_DispatchObserver = observer; }

int CKVEvent::Dispatch() {
  const CObjectId receiver = GetReceiver();
  if (receiver.IsNull()) return 0;

  // Without a session nobody would receive the copy: none is made.
  if (send_ && receivers::IsSessionOpen()) {
    // The copy is packed before any local handler runs, so it carries the event as it was posted.
    // If packing fails the copy is dropped, but local handling still goes ahead.
    auto* copy = new CKVNetEvent;
    if (copy->Pack(*this)) {
      g_Scheduler.QueueOutgoing(copy);
    } else {
      delete copy;
    }
  }
  if (!handleLocally_) return 0;
  // The observer sees just the events handled on this machine, not those that are only sent.
  if (g_DispatchObserver) g_DispatchObserver(*this);

  if (receiver == g_SystemId) return DispatchToSystem(this);

  const int type = GetType();
  // Ids from this kind upward are looked up among the indexed objects first, then among the
  // receivers. A kill event deletes the object found without offering it the event.
  if (receiver.type >= kIdKindFirstSeries) {
    if (CIndexedObject* object = FindObjectById(receiver)) {
      if (type == _CKVEVT_KILL_) {
        delete object;
        return 3;
      }
      return DispatchToObject(object);
    }
    if (CReceiverObject* found = FindReceiver(receiver)) {
      if (type == _CKVEVT_KILL_) {
        delete found;
        return 3;
      }
      return DispatchToReceiver(found);
    }
    return 0;
  }

  // All ids of this kind lead to the one current listener, whatever the rest of the id says.
  if (receiver.type == kIdKindGameListener || receiver == g_GameListenerId) {
    CReceiverObject* listener = receivers::GameListener();
    return listener ? DispatchToReceiver(listener) : 0;
  }

  if (receiver.type == kIdKindProvince) {
    CReceiverObject* province = FindReceiver(receiver);
    return province ? DispatchToReceiver(province) : 0;
  }

  if (receiver.type == kIdKindScriptedEvent) {
    // The scripted event that owns the receiver part handles it as a named object.
    auto* owner = dynamic_cast<CNamedObject*>(FindReceiver(receiver));
    // The cast gives null both for a missing receiver and for one that is not a named object, so
    // one test covers both.
    return owner ? owner->HandleEvent(this) : 0;
  }

  // Kinds not caught above are taken as game objects or countries; an unknown id answers 0.
  CIdHolder* holder = FindGameObjectOrCountry(receiver);
  return holder ? DispatchToGameObject(holder) : 0;
}

// Posting functions

namespace {

void SetRoleFlags(CKVEvent* event) {
  // Only one flag is switched on; the other keeps the value the event already had.
  if (receivers::IsServer()) {
    event->SetHandleLocallyFlag(true);
  } else {
    event->SetSendFlag(true);
  }
}

int DispatchAndDelete(CKVEvent* event) {
  // The event is deleted whatever the answer, so callers must not touch it afterwards.
  const int answer = event->Dispatch();
  delete event;
  return answer;
}

CDate CurrentGameDate() { return g_GameClock ? g_GameClock->GetDate() : CDate{}; }

}  // namespace

// Leaves both flags as the caller set them. The posting functions that leave the date alone pass
// true to Schedule; those that set it pass false.
void PostEvent(CKVEvent* event) { g_Scheduler.Schedule(event, true); }

void PostNetworkEvent(CKVEvent* event) {
  if (!event) return;
  event->SetSendFlag(true);
  event->SetHandleLocallyFlag(true);
  g_Scheduler.Schedule(event, true);
}

void PostEventByRole(CKVEvent* event) {
  if (!event) return;
  SetRoleFlags(event);
  g_Scheduler.Schedule(event, true);
}

void PostLocalEventAt(CKVEvent* event, const CDate& date) {
  if (!event) return;
  // Cleared explicitly, so that a flag set earlier cannot send the event to other machines.
  event->SetSendFlag(false);
  event->SetHandleLocallyFlag(true);
  event->SetDate(date);
  g_Scheduler.Schedule(event, false);
}

void PostEventAt(CKVEvent* event, const CDate& date) {
  if (!event) return;
  // The host sends its copy when the date comes, in its order among that day's events; a
  // client waits for it instead of deciding the date itself.
  if (receivers::IsSessionOpen() && !receivers::IsServer()) {
    // The function owns the event even when it is not scheduled, so it must be freed here.
    delete event;
    return;
  }
  event->SetSendFlag(true);
  event->SetHandleLocallyFlag(true);
  event->SetDate(date);
  g_Scheduler.Schedule(event, false);
}

int DispatchAndDeleteEvent(CKVEvent* event) { return event ? DispatchAndDelete(event) : 0; }

int DispatchEventNow(CKVEvent* event) {
  if (!event) return 0;
  event->SetSendFlag(true);
  event->SetHandleLocallyFlag(true);
  return DispatchAndDelete(event);
}

int DispatchInHostOrder(CKVEvent* event) {
  if (!event) return 0;
  if (receivers::IsSessionOpen() && !receivers::IsServer()) {
    // A client only sends the event, so the 0 says nothing about how it will be handled. The
    // server, or a game without a session, handles it at once and returns the real answer.
    SendEventNow(event);
    return 0;
  }
  return DispatchEventNow(event);
}

int DispatchEventByRole(CKVEvent* event) {
  if (!event) return 0;
  SetRoleFlags(event);
  return DispatchAndDelete(event);
}

void SendEventNow(CKVEvent* event) {
  if (!event) return;
  event->SetSendFlag(true);
  // With local handling off, Dispatch stops after queuing the copy; without an open session the
  // event is simply dropped.
  event->SetHandleLocallyFlag(false);
  DispatchAndDelete(event);
}

// Unlike the functions above, this one does not delete the event, which stays with the caller, and
// it leaves the flags alone. Without a game clock the stamp is the zero date.
int DispatchStamped(CKVEvent* event) {
  if (!event) return 0;
  event->SetDate(CurrentGameDate());
  return event->Dispatch();
}
