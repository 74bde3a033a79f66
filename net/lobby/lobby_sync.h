// The lobby library's synchronisation: a recursive mutex, a counting semaphore, a thread
// and thread-safe lists, over the C++ standard library. A failure of the underlying call is
// reported through ReportError and the operation goes on; nothing throws.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Recursive: the thread that holds it may lock it again and unlocks it as often.
class Mutex {
 public:
  explicit Mutex(std::string name = "");
  virtual ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  // Unlocking a mutex that this thread does not hold is reported and changes nothing.
  void Unlock();
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::mutex state_;
  std::condition_variable free_;
  std::thread::id owner_;
  int depth_ = 0;
};

// Holds a Mutex for a scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

class PSemaphore {
 public:
  static constexpr int kMaximumCount = 9999999;

  explicit PSemaphore(std::string name = "Noname semaphore", int initialCount = 0);
  // Releases every thread still waiting (their waits answer false) and waits until they
  // have left before the semaphore goes.
  virtual ~PSemaphore();
  PSemaphore(const PSemaphore&) = delete;
  PSemaphore& operator=(const PSemaphore&) = delete;

  // Blocks until a post can be taken and takes it: true. False when the semaphore is being
  // destroyed.
  bool Wait();
  // As Wait, but gives up after the time-out: false, with the count unchanged.
  bool WaitFor(std::chrono::milliseconds timeout);
  // One more post. Beyond the maximum the post is refused and reported.
  void Post();

  // Posts not yet taken, as the object counts them.
  int Count();
  // Threads blocked in Wait or WaitFor now.
  int Waiting();
  const std::string& Name() const { return name_; }

 private:
  bool Take(std::unique_lock<std::mutex>& lock, const std::chrono::steady_clock::time_point* until);

  int count_ = 0;
  std::string name_;
  Mutex countMutex_{"Semaphore mutex"};
  // The kernel object's side: the posts available to waiters.
  std::mutex state_;
  std::condition_variable posted_;
  std::condition_variable left_;
  int available_ = 0;
  int waiters_ = 0;
  bool closing_ = false;
};

// A thread with a body bound at construction, or the virtual run of a derived class.
// States: 1 created, 4 started, 8 joined. A thread that ends by itself stays in state 4
// until joined.
class PThread {
 public:
  static constexpr int kCreated = 1;
  static constexpr int kStarted = 4;
  static constexpr int kJoined = 8;

  // Without a body: a started thread runs run().
  explicit PThread(std::string name = "Noname Thread", int priority = 0);
  PThread(std::function<void()> body, std::string name = "Noname Thread", int priority = 0);
  template <class T>
  PThread(T* target, void (T::*operation)(), std::string name = "Noname Thread",
          int priority = 0)
      : PThread([target, operation] { (target->*operation)(); }, std::move(name), priority) {}
  // A started thread that was not joined is let go, as closing its handle would.
  virtual ~PThread();
  PThread(const PThread&) = delete;
  PThread& operator=(const PThread&) = delete;

  // State 4 and the thread runs; when it cannot be made the state goes back and the answer
  // is false. A thread that was started already is not started again.
  bool Start();
  // Waits for the thread to end: state 8, true. False when it was never started or when a
  // thread tries to join itself. Joining a joined thread answers true at once.
  bool Join();

  int State() const { return state_; }
  // The thread's exit code: 1 once its body has ended, 0 before.
  int ExitCode() const;
  const std::string& Name() const { return name_; }
  int Priority() const { return priority_; }
  std::thread::id Id() const { return id_; }

 protected:
  // The body of a thread without a bound one; reports that it should not have run.
  virtual void run();

 private:
  // What the running thread keeps of its PThread, so that a thread let go by the destructor
  // touches nothing of the object after its body.
  struct Shared {
    std::mutex startGate;
    std::atomic<int> exitCode{0};
  };

  std::function<void()> body_;
  std::string name_;
  int priority_ = 0;
  int state_ = kCreated;
  std::thread thread_;
  std::thread::id id_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// A list of T under its own mutex, oldest first.
template <class T>
class ThreadSafeList {
 public:
  ThreadSafeList() = default;
  virtual ~ThreadSafeList() = default;
  ThreadSafeList(const ThreadSafeList&) = delete;
  ThreadSafeList& operator=(const ThreadSafeList&) = delete;

  // Appends at the tail.
  virtual void Push(T element) {
    MutexLock lock(mutex_);
    items_.push_back(std::move(element));
  }
  // Takes the head; nothing when the list is empty. Never blocks but for the lock.
  std::optional<T> TryPop() {
    MutexLock lock(mutex_);
    if (items_.empty()) return std::nullopt;
    std::optional<T> head(std::move(items_.front()));
    items_.pop_front();
    return head;
  }
  std::size_t Size() {
    MutexLock lock(mutex_);
    return items_.size();
  }
  // The lock may be held over a longer step; the mutex is recursive, so the list's own
  // operations may be called while it is held.
  Mutex& GetMutex() { return mutex_; }

 private:
  Mutex mutex_{"ThreadSafeList Mutex"};
  std::list<T> items_;
};

// The list with a semaphore whose count follows the number of elements, so a reader can
// wait for the next one.
template <class T>
class BlockingThreadSafeList : public ThreadSafeList<T> {
 public:
  void Push(T element) override {
    ThreadSafeList<T>::Push(std::move(element));
    semaphore_.Post();
  }
  // Waits for an element and takes it; nothing when the wait was released without one.
  std::optional<T> Pop() {
    if (!semaphore_.Wait()) return std::nullopt;
    return this->TryPop();
  }
  // As Pop, giving up after the time-out.
  std::optional<T> PopFor(std::chrono::milliseconds timeout) {
    if (!semaphore_.WaitFor(timeout)) return std::nullopt;
    return this->TryPop();
  }
  PSemaphore& GetSemaphore() { return semaphore_; }

 private:
  PSemaphore semaphore_{"Noname semaphore", 0};
};
