// Object ids: the address of every receiver and game object, the per-machine id series,
// and the two hash indexes in which receivers and game objects are found by id.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class CKVEvent;
class CParseContext;

// Kinds of id (the type field), compared as unsigned 16-bit values.
inline constexpr std::uint16_t kIdKindNull = 0;
inline constexpr std::uint16_t kIdKindSessionLost = 1;
inline constexpr std::uint16_t kIdKindService = 2;
inline constexpr std::uint16_t kIdKindCountry = 3;
inline constexpr std::uint16_t kIdKindProvince = 4;
inline constexpr std::uint16_t kIdKindScriptedEvent = 7;
inline constexpr std::uint16_t kIdKindGameListener = 8;
// Objects created on the machine of player p have kind 4712 + p.
inline constexpr std::uint16_t kIdKindFirstSeries = 4712;
// An id that has left its index keeps its number but takes this kind.
inline constexpr std::uint16_t kIdKindUnregistered = 0xFFFE;
inline constexpr std::uint16_t kIdKindSystem = 0xFFFF;

struct CObjectId {
  std::uint16_t type = kIdKindNull;
  std::int32_t number = 0;

  // Size of the byte image: u16 type, 2 padding bytes, i32 number, little-endian.
  static constexpr std::size_t kImageSize = 8;

  constexpr CObjectId() = default;
  constexpr CObjectId(std::uint16_t type, std::int32_t number) : type(type), number(number) {}

  constexpr bool operator==(const CObjectId&) const = default;
  constexpr bool IsNull() const { return type == kIdKindNull && number == 0; }
  constexpr bool IsUnregistered() const { return type == kIdKindUnregistered; }

  // Writes type and number into an 8-byte image; the two padding bytes are left as they are.
  void WriteImage(std::uint8_t* image) const;
  static CObjectId ReadImage(const std::uint8_t* image);

  // Reads the body of an id block (the caller has read "key = {"): 0 at "}", -1 at the end
  // of the file, -2 for a key other than type and id.
  int Read(CParseContext& context);
};

// Kinds held in the receiver index: scripted events and the player series.
constexpr bool IsReceiverIndexedKind(std::uint16_t type) {
  return type == kIdKindScriptedEvent ||
         (type >= kIdKindFirstSeries && type != kIdKindUnregistered);
}

// Fixed ids.
inline constexpr CObjectId g_NullId{0, 0};
inline constexpr CObjectId g_SystemId{kIdKindSystem, -1};
inline constexpr CObjectId g_SessionLostId{kIdKindSessionLost, -1};
inline constexpr CObjectId g_AllServersId{kIdKindService, -1};
inline constexpr CObjectId g_CombatServerId{kIdKindService, 2};
inline constexpr CObjectId g_UnitServerId{kIdKindService, 3};
inline constexpr CObjectId g_EconomyServerId{kIdKindService, 6};
inline constexpr CObjectId g_GameListenerId{kIdKindService, 7};
inline constexpr CObjectId g_DiplomacyServerId{kIdKindService, 9};
inline constexpr CObjectId g_TimerDateReceiverId{kIdKindGameListener, 1};

// A receiver of events that may be found by id (provinces, the game listener, scripted
// events, computer-player agents). Kinds 7 and 4712 and up enter the receiver index.
class CReceiverObject {
 public:
  CReceiverObject() = default;
  CReceiverObject(const CReceiverObject&) = delete;
  CReceiverObject& operator=(const CReceiverObject&) = delete;
  virtual ~CReceiverObject();

  // Leaves the index under the old id, takes the new one and enters the index when the
  // kind is indexed. Answers true.
  virtual bool SetId(const CObjectId& id);
  bool SetId(std::uint16_t type, std::int32_t number) { return SetId(CObjectId(type, number)); }
  // Takes the next id of the local series.
  virtual void AssignNewId();
  // Leaves the index and marks the id unregistered. False when an indexed id could not
  // leave (no index, null id, already unregistered).
  virtual bool Unregister();
  virtual int HandleEvent(CKVEvent* event);

  const CObjectId& Id() const { return id_; }

 private:
  CObjectId id_;
};

// A game object found through the object index (armies, fleets, constructions, combats).
class CIndexedObject {
 public:
  CIndexedObject() = default;
  // Takes the id and enters the object index.
  explicit CIndexedObject(const CObjectId& id);
  CIndexedObject(const CIndexedObject&) = delete;
  CIndexedObject& operator=(const CIndexedObject&) = delete;
  virtual ~CIndexedObject();

  virtual bool SetId(const CObjectId& id);
  virtual void AssignNewId();
  // Leaves the object index and resets the id to null. False when there is no index or
  // the id is null or unregistered.
  virtual bool Unregister();
  virtual int HandleEvent(CKVEvent* event);

  const CObjectId& Id() const { return id_; }

 private:
  CObjectId id_;
};

// An object that carries an id but registers nowhere (countries, host-side services).
class CIdHolder {
 public:
  CIdHolder() = default;
  virtual ~CIdHolder() { id_ = g_NullId; }

  virtual bool SetId(const CObjectId& id) {
    id_ = id;
    return true;
  }
  virtual bool SetNull() {
    id_ = g_NullId;
    return true;
  }
  virtual int HandleEvent(CKVEvent* event);

  const CObjectId& Id() const { return id_; }

 private:
  CObjectId id_;
};

// A fixed-size hash table of object pointers keyed by the id each object holds. It never
// owns the objects, only its nodes.
template <class T>
class CIdHashTable {
 public:
  static constexpr std::uint32_t kBucketCount = 8191;

  CIdHashTable() : buckets_(std::make_unique<Node*[]>(kBucketCount)) {}
  CIdHashTable(const CIdHashTable&) = delete;
  CIdHashTable& operator=(const CIdHashTable&) = delete;
  ~CIdHashTable() { Clear(); }

  static std::uint32_t BucketOf(const CObjectId& id) {
    return ((std::uint32_t{id.type} << 16) + static_cast<std::uint32_t>(id.number)) % kBucketCount;
  }

  // Head insertion under the object's current id; an id already present is entered again
  // (the later object is found first).
  void Insert(T* object) {
    Node*& head = buckets_[BucketOf(object->Id())];
    head = new Node{object, head};
    ++count_;
  }

  T* Find(const CObjectId& id) const {
    for (Node* n = buckets_[BucketOf(id)]; n; n = n->next) {
      if (n->object->Id() == id) return n->object;
    }
    return nullptr;
  }

  // Removes the first entry whose object holds the id.
  bool Remove(const CObjectId& id) {
    return RemoveIf(id, [&](T* object) { return object->Id() == id; });
  }

  // Removes the entry of exactly this object, found in the bucket of its current id.
  bool RemoveObject(T* object) {
    return RemoveIf(object->Id(), [&](T* candidate) { return candidate == object; });
  }

  void Clear() {
    for (std::uint32_t b = 0; b < kBucketCount; ++b) {
      Node* n = buckets_[b];
      while (n) {
        Node* next = n->next;
        delete n;
        n = next;
      }
      buckets_[b] = nullptr;
    }
    count_ = 0;
  }

  std::uint32_t Count() const { return count_; }

  // Calls the function with every object, bucket by bucket.
  template <class F>
  void ForEach(F&& function) const {
    for (std::uint32_t b = 0; b < kBucketCount; ++b) {
      for (Node* n = buckets_[b]; n; n = n->next) function(n->object);
    }
  }

 private:
  struct Node {
    T* object;
    Node* next;
  };

  template <class Match>
  bool RemoveIf(const CObjectId& key, Match&& match) {
    Node** link = &buckets_[BucketOf(key)];
    for (Node* n = *link; n; link = &n->next, n = n->next) {
      if (match(n->object)) {
        *link = n->next;
        delete n;
        --count_;
        return true;
      }
    }
    return false;
  }

  std::unique_ptr<Node*[]> buckets_;
  std::uint32_t count_ = 0;
};

// The local id series: type 4712 + the local player's index, number the last one handed out.
extern CObjectId g_NextObjectId;

// The highest number an id of the series may carry in a data file: the series goes on
// from there for as long as a game can run without reaching the int limit.
inline constexpr std::int32_t kMaxSavedObjectNumber = 1 << 30;

// Increments the series' number and answers (type, new number). At the int limit the series
// stands still (the same id again) and reports once; ObjectIdsExhausted then answers true
// until the series is restarted.
CObjectId NewObjectId();
bool ObjectIdsExhausted();
// With the null id: empties any indexes, restarts the series at (4712 + local index, 0);
// creates the indexes when they do not exist; an id of the series' kind raises the series
// number to it (never lowers it).
void InitObjectIndexes(const CObjectId& id);
// Destroys both indexes (not the objects) and resets the series to null.
void FreeObjectIndexes();
bool ObjectIndexesExist();
// Entry k becomes the highest id of series 4712 + k found in either index.
void FindHighestIdNumbers(CObjectId* ids, int count);

CIdHashTable<CReceiverObject>* ReceiverIndex();
CIdHashTable<CIndexedObject>* ObjectIndex();

// Kind 7 and 4712 and up: the receiver index; kind 4: the province record's receiver part
// (numbers 0 to 142); anything else: none.
CReceiverObject* FindReceiver(const CObjectId& id);
CIndexedObject* FindObjectById(const CObjectId& id);
// Kind 2: the request dispatcher while a game runs; kind 3: the country of that index (0 to
// 65) when the slot is occupied; anything else: none.
CIdHolder* FindGameObjectOrCountry(const CObjectId& id);
