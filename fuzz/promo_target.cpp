// Promotion service answers: every reader of the client fed the same bytes.
// Whatever comes in, what goes out must be safe to use: ids of the strict
// pattern only, picture and store addresses of http or https only, a drawn
// index inside the list. A reader that lets anything else through aborts.
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "game/promotion/promo_protocol.h"
#include "platform/gif/gif.h"
#include "platform/net/http.h"

namespace promo = kelvane::promo;

namespace {
void Require(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  promo::ReadEnabled(body);
  promo::ReadPortrait(body);
  if (auto c = promo::ReadCategory(body)) Require(!c->empty() && c->find_first_of("&?#/ \"") == std::string::npos);
  const auto list = promo::ReadAppList(body);
  for (const std::string& id : list) Require(promo::IsSafeAppId(id));
  if (!list.empty()) {
    const int i = promo::DrawIndex(list.size(), size ? data[0] / 256.0 : 0.5);
    Require(i >= 0 && static_cast<size_t>(i) < list.size() && (list.size() == 1 || static_cast<size_t>(i) < list.size() - 1));
    if (auto link = promo::StoreLink("https://store.example/details?id=", list[static_cast<size_t>(i)]))
      Require(kv::net::IsWebUrl(*link));
  }
  if (auto url = promo::ReadPictureUrl(body)) Require(kv::net::IsWebUrl(*url));
  if (auto link = promo::FallbackLink(body, "https://store.example/details?id=", "com.kelvane.racing"))
    Require(kv::net::IsWebUrl(*link));
  // Requests built from what came in carry it percent-encoded.
  const std::string url = promo::RequestUrl("https://svc.example/prod/", "q", {{"CategoryID", std::string(body)}});
  Require(url.find_first_of(" \"#\n", 0) == std::string::npos);
  // The picture probe reads the file's own structure without running off its end.
  int w = 0, h = 0, frames = 0;
  if (kv::gif::Probe(std::string(body), &w, &h, &frames)) Require(w > 0 && h > 0 && frames > 0);
  return 0;
}
