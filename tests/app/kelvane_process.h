// Runs the game's binary as a player's shell would, for the command-line tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kvtest {

struct ProcessRun {
  int status;       // the exit status; -1 if it did not exit (a crash)
  std::string out;  // stdout and stderr together
};

// `args` go to the shell after the binary's path, unquoted.
inline ProcessRun Kelvane(const std::string& args) {
  const std::string cmd = std::string(KELVANE_BINARY) + " " + args + " 2>&1";
  ProcessRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace kvtest
