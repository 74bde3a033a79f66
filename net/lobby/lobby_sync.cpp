/*
 * Builds a recursive mutex, a semaphore and a one-shot thread on the standard primitives. Mutex
 * records an owner and a depth behind a briefly held std::mutex, so recursion is plain
 * bookkeeping. PSemaphore keeps two numbers: available_, which waiters compete for in Take, and
 * count_, which Count reports under a Mutex of its own. PThread starts its std::thread behind a
 * gate and shares the exit code with it, so the thread can outlive the object.
 */
#include "net/lobby/lobby_sync.h"

#include <system_error>
#include <utility>

#include "net/lobby/lobby_error.h"

namespace {
constexpr const char* kMethod = "Unknown method";
}

// --- Mutex ------------------------------------------------------------------------------

Mutex::Mutex(std::string name) : name_(std::move(name)) {}

Mutex::~Mutex() = default;

void Mutex::Lock() {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock lock(state_);
  // The holder only counts up, because waiting for its own release would never end. Lock, Lock,
  // Unlock, Unlock takes depth_ through 1, 2, 1, 0, and only the 0 lets another thread in.
  if (depth_ > 0 && owner_ == self) {
    ++depth_;
    return;
  }
  free_.wait(lock, [this] { return depth_ == 0; });
  owner_ = self;
  depth_ = 1;
}

void Mutex::Unlock() {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock lock(state_);
  if (depth_ == 0 || owner_ != self) {
    lock.unlock();
    ReportError("Releasemutex(_mutex) failed. ", kMethod, "Mutex", 149);
    return;
  }
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    lock.unlock();
    free_.notify_one();
  }
}

// --- PSemaphore -------------------------------------------------------------------------

PSemaphore::PSemaphore(std::string name, int initialCount)
    : count_(initialCount), name_(std::move(name)) {
  if (initialCount < 0 || initialCount > kMaximumCount) {
    ReportError("Error creating semaphore", kMethod, "PSemaphore", 70);
    count_ = 0;
  }
  // Set after the range check so that both numbers start equal; an initialCount of -1 leaves 0 in
  // each.
  available_ = count_;
}

PSemaphore::~PSemaphore() {
  std::unique_lock lock(state_);
  closing_ = true;
  posted_.notify_all();
  // The wait gives up state_, which the woken threads need to get out of Take; the last of them
  // signals left_.
  left_.wait(lock, [this] { return waiters_ == 0; });
}

bool PSemaphore::Take(std::unique_lock<std::mutex>& lock,
                      const std::chrono::steady_clock::time_point* until) {
  ++waiters_;
  const auto ready = [this] { return available_ > 0 || closing_; };
  bool got = true;
  if (until) {
    got = posted_.wait_until(lock, *until, ready);
  } else {
    posted_.wait(lock, ready);
  }
  // Closing wins over a post that is still available, so a wait that wakes during destruction
  // answers false and takes nothing.
  got = got && !closing_;
  if (got) --available_;
  if (--waiters_ == 0 && closing_) left_.notify_all();
  return got;
}

bool PSemaphore::Wait() {
  std::unique_lock lock(state_);
  if (!Take(lock, nullptr)) return false;
  // state_ must be released before countMutex_ is taken: Post takes the two in the opposite order,
  // and holding both here could deadlock.
  lock.unlock();
  MutexLock countLock(countMutex_);
  --count_;
  return true;
}

bool PSemaphore::WaitFor(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(state_);
  if (!Take(lock, &until)) return false;
  lock.unlock();
  MutexLock countLock(countMutex_);
  --count_;
  return true;
}

void PSemaphore::Post() {
  // Held until count_ has risen, so a waiter that takes the new post at once cannot lower count_
  // first.
  MutexLock countLock(countMutex_);
  {
    std::unique_lock lock(state_);
    if (closing_ || available_ >= kMaximumCount) {
      lock.unlock();
      ReportError("ReleaseSemaphore", kMethod, "PSemaphore", 187);
      return;
    }
    ++available_;
  }
  posted_.notify_one();
  ++count_;
}

int PSemaphore::Count() {
  MutexLock countLock(countMutex_);
  return count_;
}

int PSemaphore::Waiting() {
  std::lock_guard lock(state_);
  return waiters_;
}

// --- PThread ----------------------------------------------------------------------------

PThread::PThread(std::string name, int priority) : name_(std::move(name)), priority_(priority) {}

PThread::PThread(std::function<void()> body, std::string name, int priority)
    : body_(std::move(body)), name_(std::move(name)), priority_(priority) {}

PThread::~PThread() {
  // Destroying a std::thread that is still joinable would terminate the program.
  if (thread_.joinable()) thread_.detach();
}

bool PThread::Start() {
  if (state_ != kCreated) return false;
  const int previous = state_;
  state_ = kStarted;
  // The gate keeps the body waiting until the id is stored.
  std::unique_lock gate(shared_->startGate);
  try {
    std::shared_ptr<Shared> shared = shared_;
    // Copied, not moved out of body_, so a Start that failed can be tried again with the same
    // body.
    std::function<void()> body = body_;
    thread_ = std::thread([this, shared, body = std::move(body)] {
      { std::lock_guard wait(shared->startGate); }
      if (body) {
        body();
      } else {
        run();
      }
      shared->exitCode = 1;
    });
  } catch (const std::system_error&) {
    state_ = previous;
    return false;
  }
  // Kept separately because thread_ no longer gives the id once it is joined.
  id_ = thread_.get_id();
  // The priority is kept for the record; the standard threads have no priority of their own.
  return true;
}

bool PThread::Join() {
  if (state_ == kJoined) return true;
  if (state_ != kStarted || !thread_.joinable()) return false;
  // A thread waiting for its own end would never return.
  if (thread_.get_id() == std::this_thread::get_id()) return false;
  try {
    thread_.join();
  } catch (const std::system_error&) {
    return false;
  }
  state_ = kJoined;
  return true;
}

int PThread::ExitCode() const { return shared_->exitCode; }

void PThread::run() {
  ReportError("void* PThread::run() was called. Should not happen!", kMethod, "PThread", 407);
}
