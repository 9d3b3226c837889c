/*
 * Collects progression events and passes them on in batches of JSON lines. AddProgressionEvent
 * stores each event twice: in a history for readers and in a queue that Flush empties into the
 * file and, when a collector is set, into Upload. The two sinks are independent, so a failed file
 * write does not hold back the upload.
 */
#include "platform/analytics/analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/net/http.h"

namespace kv {
namespace {

std::string UtcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

// Each prefix runs past the end of the host name, so a longer name that merely begins with
// localhost is refused. A bare localhost with neither port nor slash is refused too.
bool LocalHttp(const std::string& url) {
  for (const char* p : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/", "http://[::1]"})
    if (url.rfind(p, 0) == 0) return true;
  return false;
}

constexpr size_t kUnsentCap = 256 * 1024;  // bytes of failed uploads kept for the next try

}  // namespace

const char* ProgressionStatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::kStart: return "Start";
    case ProgressionStatus::kComplete: return "Complete";
    case ProgressionStatus::kFail: return "Fail";
  }
  return "?";
}

Analytics::~Analytics() { Flush(); }

void Analytics::AddProgressionEvent(ProgressionStatus status, const std::string& name) {
  Event e{status, name, UtcNow()};
  events_.push_back(e);
  queue_.push_back(std::move(e));
  Log(std::string("analytics: ") + ProgressionStatusName(status) + " " + name);
  if (queue_.size() >= kBatchSize) Flush();
}

std::string Analytics::JsonLine(const Event& e) {
  nlohmann::json j = {{"time", e.time}, {"status", ProgressionStatusName(e.status)},
                      {"statusCode", static_cast<int>(e.status)}, {"name", e.name}};
  // Invalid UTF-8 in a name is replaced; the default handler would throw. Unindented output
  // escapes newlines, which keeps one event on one line.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool Analytics::SetCollector(const std::string& url, net::Http* http) {
  // Everything is checked before anything is assigned, so a refused call leaves the earlier
  // collector working.
  if (!http || !net::IsWebUrl(url) || (url.rfind("https://", 0) != 0 && !LocalHttp(url))) return false;
  collector_ = url;
  http_ = http;
  return true;
}

void Analytics::Flush() {
  if (queue_.empty()) return;
  std::string lines;
  for (const Event& e : queue_) lines += JsonLine(e) + "\n";
  queue_.clear();
  if (!file_.empty()) {
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    out << lines;
    out.flush();
    if (!out) Log("analytics: cannot write " + file_);
  }
  if (!collector_.empty()) Upload(std::move(lines));
}

void Analytics::Upload(std::string lines) {
  net::HttpRequest r;
  r.url = collector_;
  r.method = "POST";
  r.contentType = "application/x-ndjson";
  // Older lines go first to keep the events in order. They are cleared here because this request
  // now carries them, and a second Flush before the answer would otherwise send them twice.
  r.body = unsent_ + lines;
  r.maxBodyBytes = 64 * 1024;
  unsent_.clear();
  std::string copy = r.body;
  http_->Send(std::move(r), [this, copy = std::move(copy)](const net::HttpResponse& resp) mutable {
    if (resp.ok) return;
    Log("analytics: upload failed: " + resp.error);
    // Puts the failed body back ahead of lines that failed in the meantime. Past the cap this body
    // is dropped whole: 200 KiB waiting plus 100 KiB exceeds 256 KiB, so only the 200 stay.
    if (unsent_.size() + copy.size() <= kUnsentCap) unsent_ = copy + unsent_;
  });
}

}  // namespace kv
