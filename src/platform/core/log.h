// The engine's log: plain one-line messages, without levels, to stderr and
// to a log file in the data folder. Tests attach a capture sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kv::log {

// Writes one line to every sink.
void Write(std::string_view line);

// Sends the log to a file as well (appended); returns false if it cannot be opened.
bool OpenFile(const std::string& path);
void CloseFile();

// Turns the stderr sink on or off (tests turn it off to keep output quiet).
void SetStderr(bool on);
bool StderrOn();

// Extra sink for tests; returns an id to remove it with.
int AddSink(std::function<void(std::string_view)> sink);
void RemoveSink(int id);

}  // namespace kv::log

namespace kv {
inline void Log(std::string_view line) { log::Write(line); }
}  // namespace kv
