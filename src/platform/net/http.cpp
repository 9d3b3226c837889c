/*
 * Sends web requests through libcurl without blocking the frame and hands each answer to its
 * callback later, from BeginFrame or Drain. Send either puts a transfer in `live` or, when the
 * request cannot start, puts a failed answer straight into `ready`. Poll advances the live
 * transfers and moves finished ones to `ready`. No callback runs inside Send or Poll, so neither
 * map nor list changes under a loop that is walking it. Curl's function pointers are null until a
 * request opens the library, so code here touches them after that check or while transfers are
 * live.
 */
#include "platform/net/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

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

// Encodes a single value, not a whole address: '/' (0x2F) becomes "%2F" as well. It works byte by
// byte, so a UTF-8 letter of two bytes, C3 A9, comes out as "%C3%A9".
std::string PercentEncode(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // The byte must be unsigned: with a signed char, C3 would be negative and `c >> 4` would index
  // before the start of `hex`.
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

// libcurl is opened at the first request, not linked: a run that sends none
// (a headless race, a race with the promotions off) never maps it, nor its
// TLS, authentication and name libraries, some 5 MB of resident memory and
// a tenth of the libraries a launch loads.
struct CurlApi {
  // decltype takes the type from curl's header without using the function, so these lines create
  // no link-time need for libcurl.
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  std::string error;  // why it could not be opened; empty when it was
};

template <typename F>
bool Bind(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

CurlApi OpenCurl() {
  CurlApi c;
  void* lib = nullptr;
  for (const char* name : {"libcurl.so.4", "libcurl.so"})
    if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!lib) {
    const char* why = dlerror();
    c.error = std::string("the network library cannot be opened: ") + (why ? why : "libcurl.so.4");
    return c;
  }
  // The chain stops at the first missing name and leaves the later pointers null, so none may be
  // called unless `error` is empty.
  const bool all = Bind(lib, "curl_global_init", c.global_init) && Bind(lib, "curl_multi_init", c.multi_init) &&
                   Bind(lib, "curl_multi_cleanup", c.multi_cleanup) &&
                   Bind(lib, "curl_multi_add_handle", c.multi_add_handle) &&
                   Bind(lib, "curl_multi_remove_handle", c.multi_remove_handle) &&
                   Bind(lib, "curl_multi_perform", c.multi_perform) && Bind(lib, "curl_multi_poll", c.multi_poll) &&
                   Bind(lib, "curl_multi_info_read", c.multi_info_read) && Bind(lib, "curl_easy_init", c.easy_init) &&
                   Bind(lib, "curl_easy_setopt", c.easy_setopt) && Bind(lib, "curl_easy_getinfo", c.easy_getinfo) &&
                   Bind(lib, "curl_easy_cleanup", c.easy_cleanup) &&
                   Bind(lib, "curl_easy_strerror", c.easy_strerror) &&
                   Bind(lib, "curl_slist_append", c.slist_append) &&
                   Bind(lib, "curl_slist_free_all", c.slist_free_all);
  if (!all) {
    c.error = "the network library is too old for this game (a libcurl function is missing)";
    return c;  // the library stays open: a process keeps what it loaded
  }
  c.global_init(CURL_GLOBAL_DEFAULT);
  return c;
}

// The process's libcurl, opened (and started) by the first caller.
const CurlApi& Curl() {
  // The static is initialised once, which also keeps curl_global_init to a single call. A failure
  // is kept too: later requests get the same error and the open is not tried again.
  static const CurlApi api = OpenCurl();
  return api;
}

}  // namespace

struct Http::Impl {
  CURLM* multi = nullptr;
  // Held by unique_ptr so that its address stays put: curl keeps a pointer to it for Write, and
  // pointers to `postBody` and `headers`, until the easy handle is released.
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
    // With a cap of 1000 and 900 bytes held, a chunk of 100 still fits and one of 101 ends the
    // transfer.
    if (t->body.size() + bytes > t->cap) {
      t->overflow = true;
      return 0;  // curl ends the transfer with a write error
    }
    t->body.append(data, bytes);
    return bytes;
  }

  // Must run before Release, since it reads the status from the easy handle, and once per
  // transfer, since it moves the callback out.
  void Finish(Transfer& t, CURLcode code) {
    HttpResponse r;
    long status = 0;
    Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    // Tested first, because curl's own code for this case is just a general write error.
    if (t.overflow) {
      r.error = "answer larger than " + std::to_string(t.cap) + " bytes";
    } else if (code != CURLE_OK) {
      r.error = Curl().easy_strerror(code);
    } else if (status < 200 || status > 299) {
      r.error = "HTTP status " + std::to_string(status);
    } else {
      r.ok = true;
      r.body = std::move(t.body);
    }
    ready.emplace_back(std::move(t.done), std::move(r));
  }

  // Detaches the handle from `multi` before freeing it, and the headers after the handle that
  // refers to them. The Transfer itself stays for the caller to erase.
  void Release(Transfer& t) {
    const CurlApi& c = Curl();
    c.multi_remove_handle(multi, t.easy);
    c.easy_cleanup(t.easy);
    if (t.headers) c.slist_free_all(t.headers);
  }
};

// curl and its TLS library are opened and started at the first request: a
// run that makes none (most launches' first seconds, every headless race)
// never pays for them.
Http::Http() : impl_(std::make_unique<Impl>()) {}

// Requests still unanswered are dropped without calling their callbacks. The easy handles must go
// before the multi handle they belong to.
Http::~Http() {
  for (auto& [id, t] : impl_->live) impl_->Release(*t);
  impl_->live.clear();
  if (impl_->multi) Curl().multi_cleanup(impl_->multi);
}

uint64_t Http::Send(HttpRequest request, Done done) {
  const uint64_t id = impl_->nextId++;
  if (!IsWebUrl(request.url)) {
    HttpResponse r;
    r.error = "not an http or https address";
    impl_->ready.emplace_back(std::move(done), std::move(r));
    return id;
  }
  // A non-null `multi` shows that the library opened well, so the error check is needed just until
  // then.
  if (!impl_->multi) {
    if (!Curl().error.empty()) {
      HttpResponse r;
      r.error = Curl().error;
      impl_->ready.emplace_back(std::move(done), std::move(r));
      return id;
    }
    impl_->multi = Curl().multi_init();
  }
  const CurlApi& c = Curl();
  auto t = std::make_unique<Impl::Transfer>();
  t->id = id;
  t->cap = request.maxBodyBytes;
  t->done = std::move(done);
  CURL* e = c.easy_init();
  t->easy = e;
  // easy_setopt is variadic and converts nothing, so numbers must be passed as exactly long or
  // curl_off_t, hence the suffixes and casts below.
  c.easy_setopt(e, CURLOPT_URL, request.url.c_str());
  c.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  c.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  c.easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
  c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  c.easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout * 1000));
  c.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout * 1000));
  // Lets curl refuse an answer whose announced length is too large; Write catches those that
  // announce none.
  c.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  c.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write);
  c.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  c.easy_setopt(e, CURLOPT_USERAGENT, "kelvane");
  if (getenv("KV_CURL_VERBOSE")) c.easy_setopt(e, CURLOPT_VERBOSE, 1L);
  if (request.method == "POST") {
    t->postBody = std::move(request.body);
    c.easy_setopt(e, CURLOPT_POST, 1L);
    // Curl copies the url but not this buffer, which is why the body was moved into the Transfer
    // first.
    c.easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
    c.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
    if (!request.contentType.empty())
      t->headers = c.slist_append(t->headers, ("Content-Type: " + request.contentType).c_str());
    c.easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  }
  // Carries the id rather than a pointer, so Poll can look the transfer up in `live`.
  c.easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
  c.multi_add_handle(impl_->multi, e);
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

// The callback is dropped uncalled. An id that is unknown or already answered is ignored.
void Http::Cancel(uint64_t id) {
  auto it = impl_->live.find(id);
  if (it == impl_->live.end()) return;
  impl_->Release(*it->second);
  impl_->live.erase(it);
}

size_t Http::inFlight() const { return impl_->live.size(); }

void Http::Poll() {
  if (!impl_->live.empty()) {
    const CurlApi& c = Curl();
    int running = 0;
    c.multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* m = c.multi_info_read(impl_->multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      c.easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
      const uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv));
      // Copied out now because Release removes the handle, after which `m` is no longer valid.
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
  // Emptied so that Poll, and later the callbacks, start from a clean list. A callback that sends
  // a bad address adds to `ready`, not to `due`, and is answered in a later frame.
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
    // Sleeps until a socket is active or 20 ms pass, so the deadline is checked regularly and can
    // be overrun by about one such wait.
    Curl().multi_poll(impl_->multi, nullptr, 0, 20, &fds);
    Poll();
  }
  // Delivered even when time ran out or `seconds` is 0; unfinished transfers stay live. Requests
  // sent by these callbacks are not waited for here.
  auto due = std::move(impl_->ready);
  impl_->ready.clear();
  for (auto& [done, resp] : due)
    if (done) done(resp);
}

}  // namespace kv::net
