// Starting outside programs: waiting for them, or running them beside the game.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts the program (searched on PATH when it has no slash) with the arguments and waits
// for it to end. Answers its exit status, or -1 when it could not be started.
// The arguments are passed as they are; no shell sees them.
int RunProcessAndWait(const std::string& program, const std::vector<std::string>& args);

// A program started without waiting for it. The object owns the child: destroying it while
// the child still runs kills and reaps it, so no test leaves a process behind.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program (searched on PATH when it has no slash) with the arguments, in the
  // working folder when one is given. False when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::string& workingDir = {});
  // Started and not yet reaped.
  bool IsRunning() const { return pid_ > 0; }
  int Pid() const { return pid_; }
  // Waits up to the time-out (negative: for ever) for the child to end. True when it has
  // ended; `status` then holds its exit status, or 128 plus the signal that ended it.
  bool Wait(int timeoutMs, int* status = nullptr);
  // Ends the child at once (SIGKILL) and reaps it.
  void Kill();
  // Asks the child to end (SIGTERM), so that it can stop its own children, and reaps it;
  // kills it when it has not ended within the time-out.
  void Terminate(int timeoutMs);

 private:
  int pid_ = 0;
};

// Ends this process at once, as SIGKILL would from outside: no clean-up, no goodbye to its
// peers (test drivers that play a machine which dies).
[[noreturn]] void KillThisProcess();

// The machine's name, for the default player name.
std::string ComputerName();

}  // namespace platform
