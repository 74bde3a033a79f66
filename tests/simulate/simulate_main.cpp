/*
 * Turns the command line into one run, single-player or one machine of a network game, and hands
 * the run's result back as the exit status.
 */
#include <cstdio>
#include <string>

#include "tests/simulate/simulate.h"

int main(int argc, char** argv) {
  simulate::Options options;
  std::string error;
  if (!simulate::ParseOptions(argc, argv, options, error)) {
    // Messages go to stderr, since stdout may be carrying the digest lines.
    std::fprintf(stderr, "simulate: %s\n", error.c_str());
    std::fprintf(stderr,
                 "usage: simulate --scenario PATH [--data DIR] [--seed N] [--days N] "
                 "[--save PATH [--save-every YEARS | --save-at DAY,DAY...]] [--digests FILE] "
                 "[--all-ai [--ai-stats]] [--quiet]\n"
                 "       simulate (--host PORT --players N --scenario PATH | --join HOST:PORT) "
                 "--country TAG [--name NAME] [--days N] [--seed N] [--save PATH] "
                 "[--digests FILE] [--time-limit SECONDS] [--port-file FILE] [--day-ms MS] "
                 "[--orders FILE] [--dump DATE] [--kill-at DAY] [--sections] "
                 "[--trace DATE:DATE]\n");
    return simulate::kNotPrepared;
  }
  auto run = [&options](std::FILE* out) {
    return simulate::IsNetworkRun(options) ? simulate::RunNetwork(options, out)
                                           : simulate::Run(options, out);
  };
  // stdout is passed on as it is and not closed here, unlike a file opened below.
  if (options.digests.empty()) return run(stdout);
  // The digest lines into a file of the working directory's disk (not a data path).
  std::FILE* out = std::fopen(options.digests.c_str(), "w");
  // Opened before the run, so a path that cannot be written ends with kNotPrepared before a game
  // is set up.
  if (!out) {
    std::fprintf(stderr, "simulate: cannot write %s\n", options.digests.c_str());
    return simulate::kNotPrepared;
  }
  const int code = run(out);
  // Closing flushes what is still buffered, so a full disk may show only here; that failure
  // replaces the run's own code, even kInvariantBroken.
  return std::fclose(out) == 0 ? code : simulate::kNotPrepared;
}
