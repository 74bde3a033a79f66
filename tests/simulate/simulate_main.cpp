#include <cstdio>
#include <string>

#include "tests/simulate/simulate.h"

int main(int argc, char** argv) {
  simulate::Options options;
  std::string error;
  if (!simulate::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "simulate: %s\n", error.c_str());
    std::fprintf(stderr,
                 "usage: simulate --scenario PATH [--data DIR] [--seed N] [--days N] "
                 "[--save PATH [--save-every YEARS]] [--all-ai [--ai-stats]] [--quiet]\n");
    return simulate::kNotPrepared;
  }
  return simulate::Run(options, stdout);
}
