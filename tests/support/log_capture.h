// The log lines written while a capture lives, kept off stderr meanwhile.
// Lines may come from any thread (the store's writer logs too).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  // Whether some line holds `needle`; how many lines hold it.
  bool Contains(std::string_view needle) const;
  int Count(std::string_view needle) const;
  // Every line, each ended by a newline (for a failure message).
  std::string Joined() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int id_ = 0;
  bool stderrWasOn_ = true;
};

}  // namespace kvtest
