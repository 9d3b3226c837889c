// Game analytics: progression events (start, complete, fail) with a name.
// The game reaches it as world.service<kv::Analytics>(). Every event is kept
// (tests read them), logged, and queued for the sink: a file of JSON lines
// (one object per event: its time, status and name), written in batches —
// when a batch fills, at every scene load and when the run ends. A batch
// written to the file is also posted to the collector when one is set.
#pragma once

#include <string>
#include <vector>

#include "platform/core/subsystem.h"

namespace kv {

namespace net {
class Http;
}

// As the analytics service numbers them: Start = 1, Complete = 2, Fail = 3.
enum class ProgressionStatus { kStart = 1, kComplete = 2, kFail = 3 };

const char* ProgressionStatusName(ProgressionStatus s);

class Analytics : public Subsystem {
 public:
  struct Event {
    ProgressionStatus status;
    std::string name;
    std::string time;  // UTC, ISO 8601 with milliseconds
  };
  static constexpr size_t kBatchSize = 32;  // events queued before a write

  ~Analytics() override;
  virtual void AddProgressionEvent(ProgressionStatus status, const std::string& name);
  const std::vector<Event>& events() const { return events_; }
  void Clear() { events_.clear(); }

  // The file the batches are appended to ("" = none).
  void SetFile(std::string path) { file_ = std::move(path); }
  // Posts every written batch to `url` (https, or http on this machine) as
  // JSON lines; false (and nothing set) for any other address.
  bool SetCollector(const std::string& url, net::Http* http);
  // Writes the queued events now.
  void Flush();
  size_t queued() const { return queue_.size(); }
  // One event as its JSON line (without the newline).
  static std::string JsonLine(const Event& e);

  void SceneLoaded(World& world) override { Flush(); }

 private:
  void Upload(std::string lines);
  std::vector<Event> events_;
  std::vector<Event> queue_;
  std::string file_;
  std::string collector_;
  net::Http* http_ = nullptr;
  std::string unsent_;  // lines whose upload failed, sent with the next batch
};

}  // namespace kv
