/*
 * Builds the request addresses of the promotion service and turns its raw answers into checked
 * values. The functions keep no state, and an unusable answer comes back as false, nullopt or an
 * empty list. App ids travel in encoded form; StoreLink checks that form before it restores the
 * dots.
 */
#include "game/promotion/promo_protocol.h"

#include "platform/net/http.h"

namespace kelvane::promo {
namespace {

// Scans left to right and does not look again at inserted text. `from` must not be empty, or the
// index would stop advancing.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    if (s.substr(i, from.size()) == from) {
      out += to;
      i += from.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// The id com.a.b becomes com_DOT_a_DOT_b, which fits the letters, digits and underscores
// IsSafeAppId accepts.
std::string EncodeAppId(std::string_view id) { return ReplaceAll(id, ".", "_DOT_"); }
std::string DecodeAppId(std::string_view encoded) { return ReplaceAll(encoded, "_DOT_", "."); }

std::string CleanDeviceId(std::string_view id) {
  std::string out;
  for (char c : id)
    if (IsAlnum(c)) out += c;
  return out;
}

std::string WithoutQuotes(std::string_view body) {
  std::string out;
  for (char c : body)
    if (c != '"') out += c;
  return out;
}

bool IsSafeAppId(std::string_view encoded) {
  if (encoded.empty() || encoded.size() > 150) return false;
  for (char c : encoded)
    if (!IsAlnum(c) && c != '_') return false;
  return true;
}

// Nothing is put between base and path, so one of them must bring the slash. Values are
// percent-encoded, names are not: a=1 and b=2 give ?a=1&b=2.
std::string RequestUrl(std::string_view base, std::string_view path,
                       const std::vector<std::pair<std::string, std::string>>& query) {
  std::string url(base);
  url += path;
  char sep = '?';
  for (const auto& [k, v] : query) {
    url += sep;
    url += k;
    url += '=';
    url += kv::net::PercentEncode(v);
    sep = '&';
  }
  return url;
}

bool ReadEnabled(std::string_view body) { return body == "1"; }

std::optional<std::string> ReadCategory(std::string_view body) {
  // Quotes go before the trim, so spaces just inside them go too. `t` is a view into `c`, which
  // must stay alive.
  std::string c = WithoutQuotes(body);
  const std::string_view t = Trim(c);
  if (t.empty() || t.size() > 64) return std::nullopt;
  for (char ch : t)
    if (!IsAlnum(ch) && ch != '_' && ch != '-') return std::nullopt;
  return std::string(t);
}

std::vector<std::string> ReadAppList(std::string_view body) {
  std::string clean;
  for (char c : body)
    if (c != '"' && c != '[' && c != ']') clean += c;
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= clean.size()) {
    size_t end = clean.find(',', start);
    if (end == std::string::npos) end = clean.size();
    const std::string_view piece = std::string_view(clean).substr(start, end - start);
    if (piece != "\n") {
      // Entries that fail the check are dropped and the rest kept: ["a","b-c","d"] gives a and d.
      const std::string_view id = Trim(piece);
      if (IsSafeAppId(id)) out.emplace_back(id);
    }
    start = end + 1;
    if (out.size() >= 1000) break;  // more than any service has apps
  }
  return out;
}

int DrawIndex(size_t count, double unit) {
  if (count == 0) return -1;
  if (count == 1) return 0;
  if (!(unit >= 0)) unit = 0;  // NaN too
  // With count 4, n is 3 and a unit of 0.5 gives 1.5, so index 1; a unit of 1 gives 3 and is cut
  // to 2.
  const int n = static_cast<int>(count - 1);  // 0 .. count - 2
  int i = static_cast<int>(unit * n);
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

std::optional<std::string> ReadPictureUrl(std::string_view body) {
  std::string url = WithoutQuotes(body);
  const std::string t(Trim(url));
  if (t.size() > 2048 || !kv::net::IsWebUrl(t)) return std::nullopt;
  return t;
}

bool ReadPortrait(std::string_view body) { return WithoutQuotes(body) == "Portrait"; }

// Matches lowercase "gif" anywhere in the address, not only as an ending.
bool IsGifAddress(std::string_view url) { return url.find("gif") != std::string_view::npos; }

std::optional<std::string> StoreLink(std::string_view storePage, std::string_view encodedId) {
  if (!IsSafeAppId(encodedId) || !kv::net::IsWebUrl(storePage)) return std::nullopt;
  return std::string(storePage) + DecodeAppId(encodedId);
}

std::optional<std::string> FallbackLink(std::string_view saved, std::string_view storePage, std::string_view ownId) {
  // A saved link wins over the game's own page; either must still be a web address after the
  // filter.
  std::string link = saved.empty() ? std::string(storePage) + std::string(ownId) : std::string(saved);
  std::string out;
  for (char c : link)
    if (c != '"' && c != '[') out += c;
  if (!kv::net::IsWebUrl(out)) return std::nullopt;
  return out;
}

}  // namespace kelvane::promo
