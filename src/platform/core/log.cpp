/*
 * Sends each line to stderr, an optional file and the registered sinks, in that order. All of them
 * live in one shared state, created on first use, so logging works even from static initialisers
 * in other source files.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <map>

namespace kv::log {
namespace {
struct LogState {
  FILE* file = nullptr;
  bool toStderr = true;
  int nextId = 1;
  std::map<int, std::function<void(std::string_view)>> sinks;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void Write(std::string_view line) {
  LogState& s = State();
  if (s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    // Flushed after each line so that the last messages are on disk if the program crashes.
    std::fflush(s.file);
  }
  for (auto& [id, sink] : s.sinks) sink(line);
}

bool OpenFile(const std::string& path) {
  // The old file is closed first, so a failed open leaves no log file rather than the previous
  // one.
  CloseFile();
  State().file = std::fopen(path.c_str(), "a");
  return State().file != nullptr;
}

void CloseFile() {
  if (State().file) std::fclose(State().file);
  // Null makes Write skip the file and a second close do nothing.
  State().file = nullptr;
}

void SetStderr(bool on) { State().toStderr = on; }
bool StderrOn() { return State().toStderr; }

int AddSink(std::function<void(std::string_view)> sink) {
  // Ids count up from 1 and are not reused, so a stale id cannot remove a newer sink; erasing an
  // unknown one does nothing.
  const int id = State().nextId++;
  State().sinks.emplace(id, std::move(sink));
  return id;
}

void RemoveSink(int id) { State().sinks.erase(id); }

}  // namespace kv::log
