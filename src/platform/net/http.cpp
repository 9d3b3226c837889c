#include "platform/net/http.h"

#include <curl/curl.h>

#include <chrono>
#include <map>
#include <vector>

#include "platform/core/log.h"

namespace kv::net {

bool IsWebUrl(std::string_view url) {
  auto rest = [&](std::string_view scheme) -> std::string_view {
    if (url.size() <= scheme.size()) return {};
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return {};
    return url.substr(scheme.size());
  };
  std::string_view host = rest("https://");
  if (host.empty()) host = rest("http://");
  if (host.empty()) return false;
  const char c = host.front();
  if (c == '/' || c == '?' || c == '#' || c == '@' || c == ':') return false;
  for (char ch : url)
    if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f) return false;  // no spaces or controls
  return true;
}

std::string PercentEncode(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

namespace {
struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
}  // namespace

struct Http::Impl {
  CURLM* multi = nullptr;
  struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    std::string body;
    size_t cap = 0;
    bool overflow = false;
    Done done;
    curl_slist* headers = nullptr;
    std::string postBody;
  };
  std::map<uint64_t, std::unique_ptr<Transfer>> live;
  std::vector<std::pair<Done, HttpResponse>> ready;  // answers to deliver at the next frame start
  uint64_t nextId = 1;

  static size_t Write(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    if (t->body.size() + bytes > t->cap) {
      t->overflow = true;
      return 0;  // curl ends the transfer with a write error
    }
    t->body.append(data, bytes);
    return bytes;
  }

  void Finish(Transfer& t, CURLcode code) {
    HttpResponse r;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    if (t.overflow) {
      r.error = "answer larger than " + std::to_string(t.cap) + " bytes";
    } else if (code != CURLE_OK) {
      r.error = curl_easy_strerror(code);
    } else if (status < 200 || status > 299) {
      r.error = "HTTP status " + std::to_string(status);
    } else {
      r.ok = true;
      r.body = std::move(t.body);
    }
    ready.emplace_back(std::move(t.done), std::move(r));
  }

  void Release(Transfer& t) {
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    if (t.headers) curl_slist_free_all(t.headers);
  }
};

// curl and its TLS library start at the first request: a run that makes
// none (most launches' first seconds, every headless race) never pays for them.
Http::Http() : impl_(std::make_unique<Impl>()) {}

Http::~Http() {
  for (auto& [id, t] : impl_->live) impl_->Release(*t);
  impl_->live.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

uint64_t Http::Send(HttpRequest request, Done done) {
  const uint64_t id = impl_->nextId++;
  if (!IsWebUrl(request.url)) {
    HttpResponse r;
    r.error = "not an http or https address";
    impl_->ready.emplace_back(std::move(done), std::move(r));
    return id;
  }
  if (!impl_->multi) {
    static GlobalInit init;
    impl_->multi = curl_multi_init();
  }
  auto t = std::make_unique<Impl::Transfer>();
  t->id = id;
  t->cap = request.maxBodyBytes;
  t->done = std::move(done);
  CURL* e = curl_easy_init();
  t->easy = e;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout * 1000));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout * 1000));
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_USERAGENT, "kelvane");
  if (getenv("KV_CURL_VERBOSE")) curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
  if (request.method == "POST") {
    t->postBody = std::move(request.body);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
    if (!request.contentType.empty())
      t->headers = curl_slist_append(t->headers, ("Content-Type: " + request.contentType).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  }
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
  curl_multi_add_handle(impl_->multi, e);
  impl_->live.emplace(id, std::move(t));
  return id;
}

Pending<HttpResponse> Http::Get(const std::string& url, double timeout) {
  Pending<HttpResponse> answer;
  HttpRequest r;
  r.url = url;
  r.timeout = timeout;
  Send(std::move(r), [answer](const HttpResponse& resp) mutable { answer.Set(resp); });
  return answer;
}

void Http::Cancel(uint64_t id) {
  auto it = impl_->live.find(id);
  if (it == impl_->live.end()) return;
  impl_->Release(*it->second);
  impl_->live.erase(it);
}

size_t Http::inFlight() const { return impl_->live.size(); }

void Http::Poll() {
  if (!impl_->live.empty()) {
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(impl_->multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
      const uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv));
      const CURLcode code = m->data.result;
      auto it = impl_->live.find(id);
      if (it == impl_->live.end()) continue;
      impl_->Finish(*it->second, code);
      impl_->Release(*it->second);
      impl_->live.erase(it);
    }
  }
}

void Http::BeginFrame(World&) {
  // Answers that came in earlier go out first; then this frame's transfers move on.
  auto due = std::move(impl_->ready);
  impl_->ready.clear();
  Poll();
  for (auto& r : impl_->ready) due.push_back(std::move(r));
  impl_->ready.clear();
  for (auto& [done, resp] : due)
    if (done) done(resp);
}

void Http::Drain(double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!impl_->live.empty() && Clock::now() < end) {
    int fds = 0;
    curl_multi_poll(impl_->multi, nullptr, 0, 20, &fds);
    Poll();
  }
  auto due = std::move(impl_->ready);
  impl_->ready.clear();
  for (auto& [done, resp] : due)
    if (done) done(resp);
}

}  // namespace kv::net
