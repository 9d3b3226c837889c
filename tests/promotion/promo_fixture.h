// The promotion display and its clients over real HTTP on loopback: the
// reference service run as a process, or a scripted server in the test;
// frames advanced in real time while the answers come in.
#pragma once

#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/promotion/app_promo_button.h"
#include "game/services/app_promo_display.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/runtime/open_url.h"
#include "platform/services/settings.h"
#include "support/game_harness.h"

namespace kvtest {

// A port nobody listens on right now.
inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// kelvane-promo-service on a free loopback port, for the test's lifetime.
class ServiceProcess {
 public:
  ServiceProcess() : port_(FreePort()) {
    const std::string p = std::to_string(port_);
    const char* argv[] = {KELVANE_PROMO_SERVICE, "--port", p.c_str(), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that dies
      execv(KELVANE_PROMO_SERVICE, const_cast<char**>(argv));
      _exit(127);
    }
    // Up once it answers.
    httplib::Client c("127.0.0.1", port_);
    for (int i = 0; i < 200 && !c.Get("/prod/stats"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~ServiceProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The counts the service keeps, as JSON text.
  std::string Stats() const {
    httplib::Client c("127.0.0.1", port_);
    auto r = c.Get("/prod/stats");
    return r ? r->body : "";
  }

 private:
  int port_;
  pid_t pid_ = 0;
};

// An HTTP server in the test, answering as each case scripts it.
class ScriptedServer {
 public:
  ScriptedServer() {
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ScriptedServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  httplib::Server& server() { return server_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string base() const { return root() + "prod_Android/"; }
  // Waits up to `seconds` unless the server stops first (a stalled answer).
  void Stall(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

class PromoTest : public GameTest {
 protected:
  explicit PromoTest(std::unique_ptr<kv::render::Renderer> r = nullptr)
      : GameTest(std::move(r), {.input = true, .settings = true, .http = true}) {
    kv::SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
  }
  ~PromoTest() override {
    kv::SetUrlOpener(nullptr);
  }
  // Frames of real time (1/60 s each, really waited) until `done` or `seconds` pass.
  bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      world.Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return done();
  }
  std::vector<kelvane::AppPromoButton*> Buttons() {
    std::vector<kelvane::AppPromoButton*> out;
    for (int i = 0; i < 3; ++i)
      if (auto* f = kelvane::AppPromoTransform::appPromoFramesStatic[static_cast<size_t>(i)]) out.push_back(f->button());
    return out;
  }
  bool AllReady() {
    int n = 0;
    for (int i = 0; i < 3; ++i)
      if (auto* f = kelvane::AppPromoTransform::appPromoFramesStatic[static_cast<size_t>(i)]) n += f->ready();
    return n == 3;
  }

  std::vector<std::string> opened;
};

}  // namespace kvtest
