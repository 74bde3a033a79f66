/*
 * Starts outside programs with posix_spawnp, either blocking until the end or keeping the pid in a
 * ChildProcess. There pid_ is the whole state: Start sets it, and Wait and Kill put it back to 0
 * once the child is reaped. Terminate is built from Wait and Kill, and Start, move assignment and
 * the destructor call Kill first, so one object holds at most one child.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {

int RunProcessAndWait(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The null pointer marks the end of the arguments; the other entries borrow the strings' own
  // storage.
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) {
    // posix_spawnp may report a missing program only through exit status 127.
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
  }
  // A child ended by a signal has no exit status and also answers -1.
  return -1;
}

ChildProcess::~ChildProcess() { Kill(); }

// The source is left with pid 0, so its destructor does not kill the child that moved.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, 0)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Kill();
    pid_ = std::exchange(other.pid_, 0);
  }
  return *this;
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir) {
  Kill();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return false;
  // The folder change happens in the child only; this process keeps its own.
  if (!workingDir.empty() &&
      ::posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str()) != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  pid_t pid = 0;
  int r = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (r != 0) return false;
  pid_ = pid;
  return true;
}

bool ChildProcess::Wait(int timeoutMs, int* status) {
  if (pid_ <= 0) return false;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int st = 0;
    pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      pid_ = 0;
      // An exit with 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
      if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
      return true;
    }
    if (r < 0 && errno != EINTR) {
      pid_ = 0;  // not our child any more
      if (status) *status = -1;
      return true;
    }
    // Tested after waitpid, so a time-out of 0 still looks once.
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() - start >=
                              std::chrono::milliseconds(timeoutMs))
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int st = 0;
  while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
  }
  // Once reaped, the pid may be given to another process, so it must not be signalled again.
  pid_ = 0;
}

void ChildProcess::Terminate(int timeoutMs) {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (!Wait(timeoutMs)) Kill();
}

std::string ComputerName() {
  // gethostname may leave a cut name unterminated; the spare zero byte ends it.
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return "Player";
  return buf[0] ? buf : "Player";
}

void KillThisProcess() {
  ::kill(::getpid(), SIGKILL);
  std::_Exit(137);  // not reached
}

}  // namespace platform
