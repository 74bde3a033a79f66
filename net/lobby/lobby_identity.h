// Lobby identities: every object that can receive lobby packets carries a pair of 32-bit
// numbers and is entered under it in one process-wide hash table, through which a received
// packet's receiver identity finds its object.
#pragma once
#include <cstdint>
#include <forward_list>
#include <vector>

#include "net/lobby/lobby_sync.h"

struct IdentityPair {
  uint32_t base = 0;
  uint32_t serial = 0;
  friend bool operator==(const IdentityPair&, const IdentityPair&) = default;
};

// (0, 0): an object with it is not registered.
inline constexpr IdentityPair g_NullIdentity{0, 0};

// What kind of lobby object an identity names: packets of the requests run only on a
// serving side's session, replies and notices only on an endpoint.
enum class LobbyRole { kNone, kEndpoint, kSession };

class CKBIdentity {
 public:
  CKBIdentity() = default;
  // Leaves the registry (ClearIdentity).
  virtual ~CKBIdentity();
  CKBIdentity(const CKBIdentity&) = delete;
  CKBIdentity& operator=(const CKBIdentity&) = delete;

  // Clears a previous identity, takes the new one and enters the object at the head of its
  // bucket; raises the generator's serial past a hand-set serial of the generator's base.
  // Answers true.
  virtual bool SetIdentity(uint32_t base, uint32_t serial);
  virtual bool SetIdentityPair(IdentityPair pair);
  // SetIdentity with NextIdentity().
  virtual bool AssignNewIdentity();
  // Takes the object out of the registry (true when it was entered) and sets the null
  // identity.
  virtual bool ClearIdentity();

  IdentityPair Identity() const;
  virtual LobbyRole Role() const { return LobbyRole::kNone; }
  uint32_t Base() const { return Identity().base; }
  uint32_t Serial() const { return Identity().serial; }

 private:
  friend CKBIdentity* FindIdentity(IdentityPair identity);
  // Written and read under the registry mutex: lookups on other threads read them.
  uint32_t base_ = 0;
  uint32_t serial_ = 0;
};

struct IdentityRegistry {
  static constexpr uint32_t kBuckets = 8191;
  uint32_t entries = 0;
  uint32_t bucketCount = kBuckets;
  // Each bucket a chain, the newest entry first. The registry owns none of the objects.
  std::vector<std::forward_list<CKBIdentity*>> buckets =
      std::vector<std::forward_list<CKBIdentity*>>(kBuckets);
};

// (base × 65536 + serial) mod 8191 in unsigned 32 bits: the shift drops base's high bits.
constexpr uint32_t IdentityBucket(IdentityPair identity) {
  return ((identity.base << 16) + identity.serial) % IdentityRegistry::kBuckets;
}

// The generator's base and the last serial it handed out; starts null.
extern IdentityPair g_IdentityGenerator;
extern IdentityRegistry g_IdentityRegistry;
// Guards g_IdentityRegistry and g_IdentityGenerator.
extern Mutex g_IdentityRegistryMutex;

// The generator := start; an empty registry replaces the current one (objects entered in
// the old one stay as they are, and their ClearIdentity answers false).
void InitIdentityRegistry(IdentityPair start);
// The first object of the identity's bucket that carries the identity now; null when none.
CKBIdentity* FindIdentity(IdentityPair identity);
// The generator's serial + 1, answered with the generator's base.
IdentityPair NextIdentity();
