/*
 * Holds a log sink for the object's lifetime that copies each line into a vector, with stderr
 * switched off meanwhile and then put back as it was. Readers take the same mutex as the sink, so
 * lines may be read while other threads log.
 */
#include "support/log_capture.h"

#include "platform/core/log.h"

namespace kvtest {

LogCapture::LogCapture() : stderrWasOn_(kv::log::StderrOn()) {
  kv::log::SetStderr(false);
  id_ = kv::log::AddSink([this](std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  });
}

LogCapture::~LogCapture() {
  // Goes before the members do, since the sink's lambda holds `this`.
  kv::log::RemoveSink(id_);
  kv::log::SetStderr(stderrWasOn_);
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view needle) const { return Count(needle) > 0; }

int LogCapture::Count(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const std::string& l : lines_) n += l.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

std::string LogCapture::Joined() const {
  std::lock_guard lock(mutex_);
  std::string all;
  for (const std::string& l : lines_) all += l + "\n";
  return all;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace kvtest
