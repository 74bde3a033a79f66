/*
 * Enters objects into two hash indexes under their ids, finds them again, and hands out new ids
 * from one counter. The table looks for an entry in the bucket of the id the object holds now, so
 * an object has to leave its index before its id changes; SetId, Unregister and the destructors
 * keep that order. InitObjectIndexes has to run first: an object that takes an id while no index
 * exists is not entered later. Lookups for provinces, countries and services go through the
 * receivers functions instead.
 */
#include "core/object_id.h"

#include <cstring>
#include <limits>

#include "core/error.h"
#include "core/receivers.h"

CObjectId g_NextObjectId;

namespace {

// Both indexes are created together and destroyed together, so a test of this one answers for the
// other too.
std::unique_ptr<CIdHashTable<CReceiverObject>> g_ReceiverIndex;
std::unique_ptr<CIdHashTable<CIndexedObject>> g_ObjectIndex;

constexpr int kProvinceRecords = 143;
constexpr int kCountrySlots = 66;

// Ids can arrive from other machines, so a second object under one id is only logged.
template <class T>
void InsertLogged(CIdHashTable<T>& index, T* object, const char* what) {
  const CObjectId& id = object->Id();
  // The search comes before the insertion, or the object would find itself. The newer object then
  // hides the older one until it leaves.
  if (index.Find(id)) LogLine("Duplicate %s id %u.%d", what, unsigned{id.type}, id.number);
  index.Insert(object);
}

}  // namespace

void CObjectId::WriteImage(std::uint8_t* image) const {
  std::memcpy(image, &type, 2);
  std::memcpy(image + 4, &number, 4);
}

CObjectId CObjectId::ReadImage(const std::uint8_t* image) {
  CObjectId id;
  std::memcpy(&id.type, image, 2);
  std::memcpy(&id.number, image + 4, 4);
  return id;
}

// CReceiverObject

CReceiverObject::~CReceiverObject() {
  if (!IsReceiverIndexedKind(id_.type) || id_.IsNull()) {
    id_.type = kIdKindUnregistered;
    return;
  }
  // Without the index the id stays as it is.
  if (g_ReceiverIndex) {
    // The removal needs the old type to find the bucket, so the type changes after it.
    g_ReceiverIndex->RemoveObject(this);
    id_.type = kIdKindUnregistered;
  }
}

bool CReceiverObject::SetId(const CObjectId& id) {
  if (IsReceiverIndexedKind(id_.type) && !id_.IsNull()) Unregister();
  id_ = id;
  if (IsReceiverIndexedKind(id_.type) && g_ReceiverIndex) {
    InsertLogged(*g_ReceiverIndex, this, "receiver");
  }
  return true;
}

void CReceiverObject::AssignNewId() { SetId(NewObjectId()); }

bool CReceiverObject::Unregister() {
  // Kinds outside the index, such as a province, have nothing to remove and are only marked. A
  // second call finds the mark and answers false.
  if (IsReceiverIndexedKind(id_.type)) {
    if (!g_ReceiverIndex || id_.IsNull()) return false;
    g_ReceiverIndex->RemoveObject(this);
  } else if (id_.IsUnregistered()) {
    return false;
  }
  id_.type = kIdKindUnregistered;
  return true;
}

int CReceiverObject::HandleEvent(CKVEvent*) { return 0; }

// CIndexedObject

CIndexedObject::CIndexedObject(const CObjectId& id) : id_(id) {
  // Unlike the receivers, the kind does not matter here: an id that is neither null nor
  // unregistered is entered.
  if (g_ObjectIndex && !id_.IsNull() && !id_.IsUnregistered()) {
    InsertLogged(*g_ObjectIndex, this, "object");
  }
}

CIndexedObject::~CIndexedObject() {
  // The match is by pointer, so another object under the same id keeps its entry.
  if (g_ObjectIndex && !id_.IsNull() && !id_.IsUnregistered()) g_ObjectIndex->RemoveObject(this);
  id_ = g_NullId;
}

bool CIndexedObject::SetId(const CObjectId& id) {
  if (!id_.IsNull() && !id_.IsUnregistered()) Unregister();
  id_ = id;
  // A null id is never entered: it could not leave the index again.
  if (g_ObjectIndex && !id_.IsNull() && !id_.IsUnregistered()) {
    InsertLogged(*g_ObjectIndex, this, "object");
  }
  return true;
}

void CIndexedObject::AssignNewId() { SetId(NewObjectId()); }

bool CIndexedObject::Unregister() {
  if (!g_ObjectIndex || id_.IsNull() || id_.IsUnregistered()) return false;
  g_ObjectIndex->RemoveObject(this);
  id_ = g_NullId;
  return true;
}

int CIndexedObject::HandleEvent(CKVEvent*) { return 0; }

int CIdHolder::HandleEvent(CKVEvent*) { return 0; }

// The series and the indexes

namespace {
bool g_IdsExhausted = false;
}  // namespace

CObjectId NewObjectId() {
  // Tested before the increment, because signed overflow is undefined. 2147483647 is still handed
  // out once as a new id; the next call reports and repeats it.
  if (g_NextObjectId.number >= std::numeric_limits<std::int32_t>::max()) {
    if (!g_IdsExhausted) CriticalError("Object ids used up (series %u)", unsigned{g_NextObjectId.type});
    g_IdsExhausted = true;
    return g_NextObjectId;
  }
  ++g_NextObjectId.number;
  return g_NextObjectId;
}

bool ObjectIdsExhausted() { return g_IdsExhausted; }

void InitObjectIndexes(const CObjectId& id) {
  if (id.IsNull()) {
    g_IdsExhausted = false;
    g_ReceiverIndex.reset();
    g_ObjectIndex.reset();
    // The number starts at 0 and is raised before use, so the first id for player 0 is (4712, 1).
    g_NextObjectId = CObjectId(
        static_cast<std::uint16_t>(kIdKindFirstSeries + receivers::LocalPlayerIndex()), 0);
  }
  if (!g_ReceiverIndex) {
    g_ReceiverIndex = std::make_unique<CIdHashTable<CReceiverObject>>();
    g_ObjectIndex = std::make_unique<CIdHashTable<CIndexedObject>>();
  }
  // A header entry continues the series after its number and never moves it back.
  if (!id.IsNull() && g_NextObjectId.type == id.type && id.number > g_NextObjectId.number) {
    g_NextObjectId.number = id.number;
  }
}

void FreeObjectIndexes() {
  g_ReceiverIndex.reset();
  g_ObjectIndex.reset();
  // The series now has type 0, which matches no header entry of a player series, so the next
  // InitObjectIndexes needs the null id to restart it.
  g_NextObjectId = g_NullId;
  g_IdsExhausted = false;
}

bool ObjectIndexesExist() { return g_ReceiverIndex != nullptr; }

CIdHashTable<CReceiverObject>* ReceiverIndex() { return g_ReceiverIndex.get(); }
CIdHashTable<CIndexedObject>* ObjectIndex() { return g_ObjectIndex.get(); }

void FindHighestIdNumbers(CObjectId* ids, int count) {
  if (!ids || count <= 0) return;
  for (int k = 0; k < count; ++k) {
    ids[k] = CObjectId(static_cast<std::uint16_t>(kIdKindFirstSeries + k), 0);
  }
  auto consider = [&](const CObjectId& id) {
    // With count 8, types 4712 to 4719 give 0 to 7; a scripted event gives 7 - 4712 = -4705 and is
    // passed over.
    const int k = int{id.type} - kIdKindFirstSeries;
    if (k >= 0 && k<count&& static_cast<std::uint32_t>(id.number)> static_cast<std::uint32_t>(
                      ids[k].number)) {
      ids[k].number = id.number;
    }
  };
  if (g_ReceiverIndex) g_ReceiverIndex->ForEach([&](CReceiverObject* o) { consider(o->Id()); });
  if (g_ObjectIndex) g_ObjectIndex->ForEach([&](CIndexedObject* o) { consider(o->Id()); });
}

CReceiverObject* FindReceiver(const CObjectId& id) {
  if (id.type == kIdKindProvince) {
    if (id.number < 0 || id.number >= kProvinceRecords) return nullptr;
    return receivers::Province(id.number);
  }
  if (id.type == kIdKindScriptedEvent || id.type >= kIdKindFirstSeries) {
    // The unregistered kind 0xFFFE also lies above 4712, so it has to be turned away here.
    if (id.IsUnregistered() || !g_ReceiverIndex) return nullptr;
    return g_ReceiverIndex->Find(id);
  }
  return nullptr;
}

CIndexedObject* FindObjectById(const CObjectId& id) {
  if (!g_ObjectIndex || id.IsNull() || id.IsUnregistered()) return nullptr;
  return g_ObjectIndex->Find(id);
}

CIdHolder* FindGameObjectOrCountry(const CObjectId& id) {
  if (id.type == kIdKindService) {
    // The number is not looked at: each service id leads to the same dispatcher.
    return receivers::IsGameRunning() ? receivers::RequestDispatcher() : nullptr;
  }
  if (id.type == kIdKindCountry) {
    if (id.number < 0 || id.number >= kCountrySlots) return nullptr;
    return receivers::Country(id.number);
  }
  return nullptr;
}
