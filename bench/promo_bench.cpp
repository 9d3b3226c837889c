// Frames of a race while the promotion client meets hostile answers: for
// each case (garbage, wrong types, a 10 MB body, a 30 s stall, a broken GIF,
// a redirect to a file address) a fresh level 1 runs paced at 60 fps until
// every promotion chain has ended, with the build's own time-outs (10 s, a
// picture 20 s). Reports the slowest frame, which must stay under 50 ms,
// and how long the slowest case took to end.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "game/promotion/app_promo_button.h"
#include "game/services/app_promo_display.h"
#include "game/state/game_state.h"
#include "platform/ads/ads.h"
#include "platform/gif/gif.h"
#include "platform/net/http.h"
#include "platform/services/settings.h"
#include "race_world.h"

namespace {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
using Clock = std::chrono::steady_clock;

struct Server {
  httplib::Server http;
  int port = 0;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::map<std::string, Handler> answers;
  Server() {
    // One request per connection, so that no worker waits on an idle client.
    http.set_keep_alive_max_count(1);
    http.Get(R"(/prod_Android/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      auto it = answers.find(req.matches[1]);
      if (it != answers.end()) return it->second(req, res);
      // A path without an entry still gets a valid reply, so a case need only replace the answers
      // it is about.
      res.set_content("1", "text/plain");
    });
    // Binding before the thread starts means the port is known, and base() usable, when the
    // constructor returns.
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
  }
  ~Server() {
    // Set first: a stalled handler polls this flag, and the join would otherwise wait for it to
    // finish its 30 s.
    stopping = true;
    http.stop();
    thread.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/prod_Android/"; }
  void Text(const std::string& path, std::string body) {
    answers[path] = [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); };
  }
};

struct Case {
  const char* name;
  std::function<void(Server&)> setUp;
};

// A picture player that has failed counts as an end as well as a finished chain, and either
// orientation's player is enough.
bool Ended(kelvane::AppPromoButton* b) {
  return b->chainEnded() || b->landscapePlayer()->failed() || b->portraitPlayer()->failed();
}

void BM_FramesUnderHostileAnswers(benchmark::State& state) {
  const std::vector<Case> cases = {
      {"garbage", [](Server& s) { s.Text("getisadenabledfromappid", std::string("\x00\xff\xfe\x01garbage", 11)); }},
      {"wrong types", [](Server& s) { s.Text("getallappidsfromdeviceid", "{\"apps\": {\"list\": true}}"); }},
      {"10 MB", [](Server& s) { s.Text("getallappidsfromdeviceid", std::string(10u << 20, 'a')); }},
      {"30 s stall",
       [](Server& s) {
         s.answers["getcategoryidfromourappid"] = [&s](const httplib::Request&, httplib::Response& res) {
           // 1,500 naps of 20 ms make the 30 s, in slices short enough to notice the server
           // stopping.
           for (int i = 0; i < 1500 && !s.stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
           res.set_content("\"racing\"", "text/plain");
         };
       }},
      {"broken GIF", [](Server& s) { s.Text("pictures/p.gif", "GIF89a\x10\x01\x10\x01\xf7 not a picture"); }},
      {"redirect to a file",
       [](Server& s) {
         // The picture's own address stays an ordinary http one; only the redirect names a file.
         s.answers["pictures/p.gif"] = [](const httplib::Request&, httplib::Response& res) {
           res.set_redirect("file:///etc/passwd");
         };
       }},
  };
  double slowestFrame = 0, slowestCase = 0;
  std::string slowestAt;
  int64_t frames = 0;
  for (auto _ : state) {
    for (const Case& c : cases) {
      kelvane::ResetGameState();
      Server server;
      server.Text("getcategoryidfromourappid", "\"racing\"");
      server.Text("getallappidsfromdeviceid", "[\"a\",\"b\",\"c\"]");
      server.Text("getimagefromappid", "\"" + server.base() + "pictures/p.gif\"");
      server.Text("getorientationfromappid", "\"Landscape\"");
      // Runs after the defaults because it overwrites them by path: "wrong types" replaces the
      // list of three apps but keeps the category answer.
      c.setUp(server);
      kv::Settings settings;
      kv::net::Http http;
      kv::ads::NullAds ads;
      settings.Set("promotionAndroidBaseUrl", server.base());
      // The race is declared after the services it borrows by pointer, so it is destroyed before
      // them.
      RaceWorld race(nullptr, {.settings = &settings, .http = &http, .ads = &ads});
      race.world.scenes().Load("Essential");
      race.world.scenes().Load("level_1");
      // The level's own start (its first frame builds the track) is not the client's.
      race.world.Frame(1.0 / 60);
      const auto start = Clock::now();
      for (int n = 0;; ++n) {
        const auto t0 = Clock::now();
        race.world.Frame(1.0 / 60);
        // Measured before the polling and the sleep below, so only the world's frame counts.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (ms > slowestFrame) {
          slowestFrame = ms;
          slowestAt = std::string(c.name) + " frame " + std::to_string(n);
        }
        ++frames;
        int ended = 0;
        // An empty slot adds nothing, so the count reaches 3 only when all three frames exist and
        // have ended.
        for (int i = 0; i < 3; ++i)
          if (auto* f = kelvane::AppPromoTransform::appPromoFramesStatic[static_cast<size_t>(i)])
            ended += Ended(f->button());
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        // The 25 s limit lies beyond the 20 s picture time-out and keeps a chain that never ends
        // from hanging the run.
        if (ended == 3 || took > 25) {
          slowestCase = std::max(slowestCase, took);
          if (ended != 3) state.SkipWithError((std::string(c.name) + ": a chain did not end").c_str());
          // Leaves the frame loop only: after an error the subsystems are still removed and the
          // remaining cases still run.
          break;
        }
        // Paced from the frame's start: a 4 ms frame sleeps about 12.7 ms, and one longer than
        // 16.667 ms does not sleep at all.
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
      }
      // The services are taken out while they and the world are all still alive.
      race.world.RemoveSubsystem(&ads);
      race.world.RemoveSubsystem(&http);
      race.world.RemoveSubsystem(&settings);
    }
  }
  state.counters["slowest_frame_ms"] = slowestFrame;
  state.counters["slowest_case_s"] = slowestCase;
  state.counters["frames"] = static_cast<double>(frames);
  state.SetLabel("slowest: " + slowestAt);
}
// One iteration already runs all six cases in real time, so it is not repeated; the figures that
// matter are the counters.
BENCHMARK(BM_FramesUnderHostileAnswers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
