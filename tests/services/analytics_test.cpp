// Analytics: the reporter's one result per scene load (however many
// reporters subscribed) and its result promotion; the file sink's batches,
// written at scene loads, when full and at the end; the upload to a
// collector, with a failed batch sent again with the next. The file the
// campaign leaves behind is checked on the campaign's run (tests/app).
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "game/services/game_analytics_helper.h"
#include "game/services/jc_bridge.h"
#include "game/state/constant_init.h"
#include "pause/promo_double.h"
#include "platform/core/game_object.h"
#include "platform/net/http.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::GameAnalyticsHelper;
using kelvane::JCBridge;
using kv::ProgressionStatus;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Reporter : public GameTest {
 protected:
  void AddReporter() { world.CreateObject("Reporter")->AddComponent<GameAnalyticsHelper>(); }
  int Count(ProgressionStatus s, const std::string& name) {
    int n = 0;
    for (auto& e : analytics.events()) n += e.status == s && e.name == name;
    return n;
  }
  PromoLog promos;
  FakePromoCanvas canvas{promos};
};

TEST_F(Reporter, OneResultPerSceneLoadHoweverManyReporters) {
  Load("level_2");
  AddReporter();
  Frames(1);
  Load("level_2");  // a restart: the first reporter is gone, its subscription stays
  AddReporter();
  Frames(1);
  JCBridge::LevelCompleted(true);
  JCBridge::LevelCompleted(true);
  EXPECT_EQ(Count(ProgressionStatus::kComplete, "Win_level_2"), 1);
  EXPECT_EQ(promos.calls, "show:win ");
  Load("level_3");  // the live reporter sees the load: the next result counts again
  Frames(1);
  JCBridge::LevelCompleted(false);
  EXPECT_EQ(Count(ProgressionStatus::kFail, "Failed_level_3"), 1);
  EXPECT_EQ(promos.calls, "show:win show:lost ");
}

class Sink : public WorldTest {
 protected:
  Sink() : dir(folder.path()), file(folder.File("analytics.jsonl")) {
    analytics.SetFile(file);
    world.AddSubsystem(&analytics);
    world.AddSubsystem(&http);
  }
  ~Sink() override {
    world.RemoveSubsystem(&http);
    world.RemoveSubsystem(&analytics);
  }
  TempDir folder{"analytics"};
  std::string dir, file;
  kv::net::Http http;
  kv::Analytics analytics;
};

TEST_F(Sink, BatchesGoToTheFileAtSceneLoadsWhenFullAndAtTheEnd) {
  analytics.AddProgressionEvent(ProgressionStatus::kStart, "Startlevel_1");
  analytics.AddProgressionEvent(ProgressionStatus::kFail, "Crashed_level_1");
  EXPECT_TRUE(Lines(file).empty());
  ASSERT_TRUE(world.scenes().Load("Essential"));
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 2u);
  const auto j = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(j["status"], "Fail");
  EXPECT_EQ(j["statusCode"], 3);
  EXPECT_EQ(j["name"], "Crashed_level_1");
  EXPECT_EQ(j["time"].get<std::string>().size(), 24u);  // 2026-12-26T04:55:43.703Z
  for (size_t i = 0; i < kv::Analytics::kBatchSize; ++i)
    analytics.AddProgressionEvent(ProgressionStatus::kComplete, "n" + std::to_string(i));
  EXPECT_EQ(Lines(file).size(), 2 + kv::Analytics::kBatchSize);
  // A name the JSON must escape stays one line.
  analytics.AddProgressionEvent(ProgressionStatus::kStart, "a \"quoted\"\nname");
  analytics.Flush();
  const auto all = Lines(file);
  EXPECT_EQ(nlohmann::json::parse(all.back())["name"], "a \"quoted\"\nname");
}

TEST_F(Sink, BatchesArePostedToTheCollectorAndAFailedOneGoesWithTheNext) {
  httplib::Server server;
  std::vector<std::string> bodies;
  int refuse = 1;
  server.Post("/batch", [&](const httplib::Request& req, httplib::Response& res) {
    if (refuse-- > 0) {
      res.status = 503;
      return;
    }
    bodies.push_back(req.body);
    res.set_content("ok", "text/plain");
  });
  server.set_keep_alive_max_count(1);  // no idle connection holds the stop
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread t([&] { server.listen_after_bind(); });
  EXPECT_FALSE(analytics.SetCollector("http://collect.example.com/batch", &http));  // plain http off this machine
  EXPECT_FALSE(analytics.SetCollector("ftp://127.0.0.1/batch", &http));
  ASSERT_TRUE(analytics.SetCollector("http://127.0.0.1:" + std::to_string(port) + "/batch", &http));
  auto wait = [&](size_t n) {
    for (int i = 0; i < 300 && (bodies.size() < n || http.inFlight()); ++i) {
      world.Frame(0.01);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  analytics.AddProgressionEvent(ProgressionStatus::kStart, "first");
  analytics.Flush();
  wait(0);  // refused
  analytics.AddProgressionEvent(ProgressionStatus::kStart, "second");
  analytics.Flush();
  wait(1);
  server.stop();
  t.join();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("\"first\""), std::string::npos);
  EXPECT_NE(bodies[0].find("\"second\""), std::string::npos);
  EXPECT_EQ(Lines(file).size(), 2u);
}

}  // namespace
}  // namespace kvtest
