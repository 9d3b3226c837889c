// The promotion client against scripted answers: the protocol's readings
// (a quoted "1" is disabled, the list drawn without its last entry, a single
// entry kept, the device id cleaned), and hostile answers (garbage, wrong
// types, a 10 MB body, a stall, a broken GIF, redirects and addresses of
// other schemes), each ending its chain quietly within its time-out while
// the frames go on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <map>
#include <mutex>

#include "game/promotion/promo_protocol.h"
#include "game/state/game_state.h"
#include "platform/gif/gif.h"
#include "promotion/promo_fixture.h"

namespace kvtest {
namespace {

using kelvane::AppPromoButton;
namespace promo = kelvane::promo;

// Pins the pure parsing and building functions with no server or world, so a failure here points
// at a reading rather than at the chain of requests.
TEST(PromoProtocol, ReadingsOfEachAnswer) {
  EXPECT_TRUE(promo::ReadEnabled("1"));
  // The comparison is exact: quotes, a trailing newline or a leading space around the 1 all count
  // as disabled.
  for (const char* off : {"\"1\"", "1\n", " 1", "0", "", "true"}) EXPECT_FALSE(promo::ReadEnabled(off)) << off;
  EXPECT_EQ(promo::CleanDeviceId("a1-b2:c3"), "a1b2c3");
  EXPECT_EQ(promo::EncodeAppId("com.example.game"), "com_DOT_example_DOT_game");
  EXPECT_EQ(promo::DecodeAppId("com_DOT_example_DOT_game"), "com.example.game");
  using List = std::vector<std::string>;
  const std::pair<const char*, List> lists[] = {
      {"[\"a\",\"b\",\"c\"]", {"a", "b", "c"}},
      {"a,\n,b", {"a", "b"}},                       // a lone newline piece is dropped
      {"solo", {"solo"}},
      {"[\"a\", \"b\"]\n", {"a", "b"}},             // spaces and the last newline trimmed
      {"a,../../x,b?c=d,<script>,b", {"a", "b"}},   // unsafe ids dropped
      {"{\"apps\": 5}", {}},
      {"", {}},
  };
  for (auto& [body, want] : lists) EXPECT_EQ(promo::ReadAppList(body), want) << body;
  // u stands for a random number from 0 up to, but not including, 1. With three entries even
  // 0.999999 must give index 1 at most, so index 2 stays out of reach.
  for (double u : {0.0, 0.49, 0.5, 0.999999}) {
    EXPECT_GE(promo::DrawIndex(3, u), 0);
    EXPECT_LE(promo::DrawIndex(3, u), 1) << "the last of three is never drawn";
  }
  // One entry has no other to leave out, so it is drawn itself; an empty list gives -1, which
  // callers must check before indexing.
  EXPECT_EQ(promo::DrawIndex(1, 0.7), 0);
  EXPECT_EQ(promo::DrawIndex(0, 0.7), -1);
  EXPECT_EQ(promo::ReadPictureUrl("\"https://cdn.example.com/p.gif\""), "https://cdn.example.com/p.gif");
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "\"ftp://x/p.gif\"", "http://", "http:// x"})
    EXPECT_FALSE(promo::ReadPictureUrl(bad)) << bad;
  EXPECT_TRUE(promo::ReadPortrait("\"Portrait\""));
  EXPECT_FALSE(promo::ReadPortrait("portrait"));
  // Values are percent-encoded, so an & or = inside an id cannot split the query into extra
  // parameters, and a # cannot cut it short.
  EXPECT_EQ(promo::RequestUrl("http://h/prod/", "q", {{"AppID", "a&b=c"}, {"DeviceID", "x y/#"}}),
            "http://h/prod/q?AppID=a%26b%3Dc&DeviceID=x%20y%2F%23");
  // The encoded id is turned back into its dotted form before it is appended. An id that would add
  // a parameter of its own, as &x=1 does, yields no link at all.
  EXPECT_EQ(promo::StoreLink("https://store/details?id=", "com_DOT_a"), "https://store/details?id=com.a");
  EXPECT_FALSE(promo::StoreLink("https://store/details?id=", "com.a&x=1"));
  // With no fallback given, the link is the store prefix plus the app's own id. Otherwise the
  // stray quotes and bracket are stripped first, and the scheme is checked on what remains.
  EXPECT_EQ(promo::FallbackLink("", "https://store/details?id=", "com.me"), "https://store/details?id=com.me");
  EXPECT_EQ(promo::FallbackLink("\"[https://s/x\"", "", ""), "https://s/x");
  EXPECT_FALSE(promo::FallbackLink("intent://x", "", ""));
}

// Scripted answers by request path; what each request asked is recorded.
struct Script {
  std::map<std::string, std::function<void(const httplib::Request&, httplib::Response&)>> answers;
  // Handlers run on the server's threads while the test reads from its own, so the recorded
  // requests are touched only with this held.
  std::mutex mutex;
  std::vector<std::string> asked;  // "path?query" in arrival order
};

// A base listed ahead of PromoTest, so it is constructed first and destroyed last: the server is
// still there while the game's world is torn down.
struct WithServer {
  ScriptedServer server;
  Script script;
};

class ScriptedAnswers : public WithServer, public PromoTest {
 protected:
  void Serve() {
    server.server().Get(R"(/prod_Android/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string path = req.matches[1];
      std::function<void(const httplib::Request&, httplib::Response&)> answer;
      {
        // The lock covers recording and lookup only. The answer is copied out and called after
        // release, so one that stalls holds up neither other requests nor Asked.
        std::lock_guard<std::mutex> lock(script.mutex);
        std::string q;
        // Rebuilds the query from decoded parameters, which httplib keeps sorted by key, so the
        // text recorded may differ from the address sent.
        for (auto& [k, v] : req.params) q += (q.empty() ? "?" : "&") + k + "=" + v;
        script.asked.push_back(path + q);
        if (auto it = script.answers.find(path); it != script.answers.end()) answer = it->second;
      }
      // A path without a script gets 1, which ReadEnabled takes as enabled, so a case scripts only
      // the answers it cares about.
      if (answer)
        answer(req, res);
      else
        res.set_content("1", "text/plain");
    });
    settings.Set("promotionAndroidBaseUrl", server.base());
    settings.Set("promotionTimeout", "1");
  }
  // Writes the map without taking the mutex, so set answers before Start or once the previous
  // round's requests are over. A later call for the same path replaces the earlier one.
  void Answer(const std::string& path, std::string body) {
    script.answers[path] = [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); };
  }
  // Scripts a chain that succeeds from category to picture; the enabled check is left to the
  // default answer. Call it before a case's own answers, or it would overwrite them.
  void Standard() {
    Answer("getcategoryidfromourappid", "\"racing\"");
    Answer("getallappidsfromdeviceid", "[\"a\",\"b\",\"c\"]");
    Answer("getimagefromappid", "\"" + server.base() + "pictures/p.gif\"");
    Answer("getorientationfromappid", "\"Landscape\"");
    script.answers["pictures/p.gif"] = [](const httplib::Request&, httplib::Response& res) {
      res.set_content(TinyGif(), "image/gif");
    };
  }
  static std::string TinyGif() {
    // 1 x 1, one frame, global table of two colours.
    const unsigned char g[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255,
                               0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    // The size is passed because the data holds zero bytes, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(g), sizeof g);
  }
  int Asked(const std::string& path) {
    std::lock_guard<std::mutex> lock(script.mutex);
    int n = 0;
    // rfind with position 0 is a prefix test, so an entry counts whatever query follows its path.
    for (auto& a : script.asked) n += a.rfind(path, 0) == 0;
    return n;
  }
  std::vector<std::string> AskedOf(const std::string& path) {
    std::lock_guard<std::mutex> lock(script.mutex);
    std::vector<std::string> out;
    for (auto& a : script.asked)
      if (a.rfind(path, 0) == 0) out.push_back(a);
    return out;
  }
  // Every chain has stopped: a refusal, a failed request, or a picture that would not decode.
  bool AllEnded() {
    for (AppPromoButton* b : Buttons())
      if (!b->chainEnded() && !b->landscapePlayer()->failed() && !b->portraitPlayer()->failed()) return false;
    // Before the scene has made its frames Buttons() is empty and the loop passes, so the count
    // keeps that from reading as finished.
    return Buttons().size() == 3;
  }
  void Start() {
    // The address and time-out must be set before the scene loads, since its chains start from
    // there.
    Serve();
    Load("Essential");
  }
};

TEST_F(ScriptedAnswers, AQuotedOneMeansDisabled) {
  Standard();
  Answer("getisadenabledfromappid", "\"1\"");
  Start();
  ASSERT_TRUE(RunUntil([&] { return AllEnded(); }, 15));
  for (AppPromoButton* b : Buttons()) {
    EXPECT_FALSE(b->isAdEnabled);
    EXPECT_FALSE(b->portraitButton->activeSelf());
    EXPECT_FALSE(b->LandScapeButton->activeSelf());
  }
  // Shows that the chain stopped at the enabled answer itself, not at some later step.
  EXPECT_EQ(Asked("getcategoryidfromourappid"), 0);
}

// Drawing takes an entry out of the shared list. From a, b, c the first draw may take b, leaving
// a, c; the next can only take a; the last finds c alone and keeps it. With solo, all three frames
// draw the same entry.
TEST_F(ScriptedAnswers, TheListIsDrawnWithoutItsLastEntryAndASingleEntryStays) {
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "single" : "three");
    kelvane::ResetGameState();
    Standard();
    if (single) Answer("getallappidsfromdeviceid", "solo");
    // Only the first round calls Start; the route and settings from it still serve the second,
    // which just loads the scene again.
    if (!single)
      Start();
    else
      Load("Essential");
    ASSERT_TRUE(RunUntil([&] { return AllReady(); }, 15));
    std::vector<std::string> promoted;
    for (AppPromoButton* b : Buttons()) promoted.push_back(b->ClickedAppID);
    // Which frame draws which id depends on the order of the answers, so only the sorted set is
    // compared.
    std::sort(promoted.begin(), promoted.end());
    if (single) {
      EXPECT_EQ(promoted, (std::vector<std::string>{"solo", "solo", "solo"}));
      EXPECT_EQ(AppPromoButton::splittedAppIDsArray, std::vector<std::string>{"solo"});
    } else {
      EXPECT_EQ(promoted, (std::vector<std::string>{"a", "b", "c"}));
      // Every draw leaves the list's last entry out, so "c" is what stays for the last frame,
      // whichever frame's answer came back first.
      EXPECT_EQ(AppPromoButton::splittedAppIDsArray, std::vector<std::string>{"c"});
    }
    // Every request named the cleaned device id, the same for all.
    const std::string device = promo::CleanDeviceId(world.store().GetString(AppPromoButton::kDeviceIdKey, ""));
    // An empty id would let the search below match any request that has a DeviceID parameter.
    ASSERT_FALSE(device.empty());
    for (const std::string& a : AskedOf("getallappidsfromdeviceid"))
      EXPECT_NE(a.find("DeviceID=" + device), std::string::npos) << a;
    // Without this, frames already ready from the first round could satisfy the second round's
    // AllReady at once.
    world.Destroy(&kelvane::AppPromoCanvas::instance->gameObject());
    Frames(1);
  }
}

struct Hostile {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters and digits.
  const char* name;
  std::function<void(ScriptedAnswers&, Script&, ScriptedServer&)> setUp;
};

class HostileAnswers : public ScriptedAnswers, public ::testing::WithParamInterface<Hostile> {};

// Each case ends every chain quietly, within its time-out of one second (a
// picture two), while frames keep coming; nothing is opened.
TEST_P(HostileAnswers, EndTheChainQuietlyWithinTheTimeOut) {
  Standard();
  // Replaces one answer of a chain that otherwise works, so a failure to end can be traced to that
  // answer.
  GetParam().setUp(*this, script, server);
  Start();
  const auto t0 = std::chrono::steady_clock::now();
  const int64_t frames0 = world.time().frameCount;
  // Waits longer than the 4 seconds allowed below, so a chain that is merely slow fails on its
  // time and not as unended.
  const bool ended = RunUntil([&] { return AllEnded(); }, 6);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_TRUE(ended);
  EXPECT_LT(took, 4.0) << "registration, enabled and category may each take their second";
  // A frame that blocked on the network would use up whole seconds, and the count would stay tiny.
  EXPECT_GT(world.time().frameCount - frames0, 3);  // the game ran on meanwhile
  for (AppPromoButton* b : Buttons()) EXPECT_FALSE(b->landscapePlayer()->ready());
  EXPECT_TRUE(opened.empty());
}

std::string Big(size_t n) { return std::string(n, 'a'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileAnswers,
    ::testing::Values(
        Hostile{"GarbageForEnabled",
                [](ScriptedAnswers&, Script& s, ScriptedServer&) {
                  s.answers["getisadenabledfromappid"] = [](const httplib::Request&, httplib::Response& res) {
                    // The explicit length of 13 keeps the leading zero byte and all that follows;
                    // without it the body would be empty.
                    res.set_content(std::string("\x00\xff\xfe garbage \x01", 13), "application/octet-stream");
                  };
                }},
        Hostile{"AnObjectForTheList",
                [](ScriptedAnswers&, Script& s, ScriptedServer&) {
                  s.answers["getallappidsfromdeviceid"] = [](const httplib::Request&, httplib::Response& res) {
                    res.set_content("{\"apps\": {\"list\": true}, \"next\": null}", "application/json");
                  };
                }},
        Hostile{"TenMegabytesOfList",
                [](ScriptedAnswers&, Script& s, ScriptedServer&) {
                  s.answers["getallappidsfromdeviceid"] = [](const httplib::Request&, httplib::Response& res) {
                    // 10 x 1,048,576 = 10,485,760 bytes with no comma, so read as a list it would
                    // be one enormous id.
                    res.set_content(Big(10u << 20), "text/plain");
                  };
                }},
        Hostile{"AStalledCategory",
                [](ScriptedAnswers&, Script& s, ScriptedServer& srv) {
                  s.answers["getcategoryidfromourappid"] = [&srv](const httplib::Request&, httplib::Response& res) {
                    // Far longer than the client's one-second time-out, so the client gives up
                    // first. Stall returns early once the server is being destroyed, so teardown
                    // need not wait the full 30 seconds.
                    srv.Stall(30);
                    res.set_content("\"racing\"", "text/plain");
                  };
                }},
        Hostile{"ABrokenGif",
                [](ScriptedAnswers&, Script& s, ScriptedServer&) {
                  s.answers["pictures/p.gif"] = [](const httplib::Request&, httplib::Response& res) {
                    // The GIF signature is right, so it is decoding that has to fail; AllEnded
                    // sees that through the player's failed().
                    res.set_content("GIF89a\x10\x00\x10\x00\xf7\x00\x00 not really a picture", "image/gif");
                  };
                }},
        Hostile{"APictureRedirectedToAFile",
                [](ScriptedAnswers&, Script& s, ScriptedServer&) {
                  s.answers["pictures/p.gif"] = [](const httplib::Request&, httplib::Response& res) {
                    // The picture's address is a valid http one; only the redirect leads to
                    // another scheme, so checking the address beforehand is not enough.
                    res.set_redirect("file:///etc/passwd");
                  };
                }},
        Hostile{"APictureAddressOfAnotherScheme",
                [](ScriptedAnswers&, Script& s, ScriptedServer&) {
                  s.answers["getimagefromappid"] = [](const httplib::Request&, httplib::Response& res) {
                    res.set_content("\"gopher://127.0.0.1/p.gif\"", "text/plain");
                  };
                }}),
    [](const ::testing::TestParamInfo<Hostile>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kvtest
