/*
 * Keeps the process-wide table that leads from an identity pair to its live object, together with
 * the generator of new pairs. Setting an identity first removes the object's old entry, then files
 * it under the new pair; destruction removes it too. One mutex covers table, generator and the
 * pairs inside the objects, and it must be recursive, since SetIdentity calls ClearIdentity while
 * holding it.
 */
#include "net/lobby/lobby_identity.h"

IdentityPair g_IdentityGenerator = g_NullIdentity;
IdentityRegistry g_IdentityRegistry;
Mutex g_IdentityRegistryMutex("CKBIdentity Mutex");

CKBIdentity::~CKBIdentity() { ClearIdentity(); }

bool CKBIdentity::SetIdentity(uint32_t base, uint32_t serial) {
  MutexLock lock(g_IdentityRegistryMutex);
  if (base_ != 0 || serial_ != 0) ClearIdentity();
  // An object with the null identity is not entered.
  if (base == 0 && serial == 0) return true;
  base_ = base;
  serial_ = serial;
  g_IdentityRegistry.buckets[IdentityBucket({base, serial})].push_front(this);
  ++g_IdentityRegistry.entries;
  // With the generator at (3334, 5), setting (3334, 9) by hand moves it to 9, so NextIdentity
  // answers 10 and does not repeat a pair in use.
  if (base == g_IdentityGenerator.base && g_IdentityGenerator.serial < serial) {
    g_IdentityGenerator.serial = serial;
  }
  return true;
}

bool CKBIdentity::SetIdentityPair(IdentityPair pair) { return SetIdentity(pair.base, pair.serial); }

bool CKBIdentity::AssignNewIdentity() { return SetIdentityPair(NextIdentity()); }

bool CKBIdentity::ClearIdentity() {
  MutexLock lock(g_IdentityRegistryMutex);
  // The bucket comes from the current pair, so the pair may be zeroed only after the search.
  auto& chain = g_IdentityRegistry.buckets[IdentityBucket({base_, serial_})];
  bool found = false;
  // A singly linked chain erases after a node, hence the trailing iterator. The match is by
  // address, so another object with the same pair stays entered.
  for (auto before = chain.before_begin(), it = chain.begin(); it != chain.end();
       before = it++) {
    if (*it == this) {
      chain.erase_after(before);
      --g_IdentityRegistry.entries;
      found = true;
      break;
    }
  }
  base_ = 0;
  serial_ = 0;
  return found;
}

IdentityPair CKBIdentity::Identity() const {
  MutexLock lock(g_IdentityRegistryMutex);
  return {base_, serial_};
}

void InitIdentityRegistry(IdentityPair start) {
  MutexLock lock(g_IdentityRegistryMutex);
  g_IdentityGenerator = start;
  g_IdentityRegistry = IdentityRegistry();
}

// The lock ends with the call, so the caller must see to it that the object outlives its use of
// the pointer. Of two objects with one pair, the one entered last is found.
CKBIdentity* FindIdentity(IdentityPair identity) {
  MutexLock lock(g_IdentityRegistryMutex);
  for (CKBIdentity* object : g_IdentityRegistry.buckets[IdentityBucket(identity)]) {
    if (object->base_ == identity.base && object->serial_ == identity.serial) return object;
  }
  return nullptr;
}

IdentityPair NextIdentity() {
  MutexLock lock(g_IdentityRegistryMutex);
  ++g_IdentityGenerator.serial;
  return g_IdentityGenerator;
}
