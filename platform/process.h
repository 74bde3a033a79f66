// Starting an outside program and waiting for it.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts the program (searched on PATH when it has no slash) with the arguments and waits
// for it to end. Answers its exit status, or -1 when it could not be started.
// The arguments are passed as they are; no shell sees them.
int RunProcessAndWait(const std::string& program, const std::vector<std::string>& args);

// The machine's name, for the default player name.
std::string ComputerName();

}  // namespace platform
