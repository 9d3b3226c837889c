// HTTP requests for game code, over libcurl's multi interface: a request is
// started at once and its answer arrives in a later frame, delivered on the
// game thread at the frame start (one non-blocking curl_multi_perform per
// frame; no thread of ours). Only http and https are fetched, redirects
// included; every request has a time-out and a cap on the body size, and a
// request that breaks either fails.
//
//   auto answer = http->Get(url);          // kv::Pending<kv::net::HttpResponse>
//   const auto& r = co_await answer;       // inside a routine
//   if (r.ok) Use(r.body);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/routine.h"
#include "platform/core/subsystem.h"

namespace kv::net {

struct HttpRequest {
  std::string url;
  std::string method = "GET";       // GET or POST
  std::string body;                 // sent with POST
  std::string contentType;          // of the body
  double timeout = 10;              // seconds for the whole exchange
  double connectTimeout = 5;        // seconds to connect
  size_t maxBodyBytes = 2u << 20;   // a longer answer fails the request
};

struct HttpResponse {
  bool ok = false;    // the exchange completed with a 2xx status
  int status = 0;     // HTTP status; 0 when none came
  std::string body;   // the answer's body (empty when it failed)
  std::string error;  // why it failed, for the log
};

// True for an absolute http:// or https:// address with a host.
bool IsWebUrl(std::string_view url);
// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string PercentEncode(std::string_view value);

class Http : public Subsystem {
 public:
  Http();
  ~Http() override;
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  using Done = std::function<void(const HttpResponse&)>;
  // Starts a request; `done` is called in a later frame (a refused address
  // fails at the next frame too). Returns an id for Cancel.
  uint64_t Send(HttpRequest request, Done done);
  Pending<HttpResponse> Get(const std::string& url, double timeout = 10);
  // Drops a request: its callback never runs.
  void Cancel(uint64_t id);
  size_t inFlight() const;

  void BeginFrame(World& world) override;
  // Runs the transfers for at most `seconds`, waiting on their sockets (the
  // run's end: what is still in flight then is dropped).
  void Drain(double seconds);

 private:
  void Poll();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::net
