// The promotion service's protocol, as pure functions: the encodings of ids
// in requests, the request addresses (every value percent-encoded), and the
// reading of each answer. Answers come from outside: each reader accepts any
// bytes and gives only values that are safe to use (ids that match a strict
// pattern, http or https addresses), or nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvane::promo {

// "com.example.game" <-> "com_DOT_example_DOT_game".
std::string EncodeAppId(std::string_view id);
std::string DecodeAppId(std::string_view encoded);
// The device id with every run of characters outside [0-9a-zA-Z] removed.
std::string CleanDeviceId(std::string_view id);
// The body with every double quote removed.
std::string WithoutQuotes(std::string_view body);

// An encoded app id as it may go into a request or a store link: 1 to 150
// of [A-Za-z0-9_] (package ids with their dots encoded, numeric store ids).
bool IsSafeAppId(std::string_view encoded);

// base + path + "?" + key=value pairs joined by "&", every value percent-encoded.
std::string RequestUrl(std::string_view base, std::string_view path,
                       const std::vector<std::pair<std::string, std::string>>& query);

// The enabled answer: on only when the raw body is exactly "1".
bool ReadEnabled(std::string_view body);
// The category answer, without quotes; nothing when it is not a plain id.
std::optional<std::string> ReadCategory(std::string_view body);
// The list answer: quotes, "[" and "]" removed, split at ",", pieces that are
// a lone newline dropped, the rest trimmed; pieces that are not safe app ids
// are dropped too. Order kept.
std::vector<std::string> ReadAppList(std::string_view body);
// The index to draw from a list of `count` entries with a uniform `unit` in
// [0, 1): 0 to count - 2, so the last is not drawn while others remain (0
// for a single entry). -1 for an empty list.
int DrawIndex(size_t count, double unit);
// The picture answer: the address without quotes, if it is http or https.
std::optional<std::string> ReadPictureUrl(std::string_view body);
// The orientation answer: portrait when it reads "Portrait" without quotes.
bool ReadPortrait(std::string_view body);
// Whether a picture address is played as an animated GIF ("gif" anywhere in it).
bool IsGifAddress(std::string_view url);

// The store link of a promoted app: the store page followed by its id
// decoded; nothing for an id that is not safe or a page that is not http(s).
std::optional<std::string> StoreLink(std::string_view storePage, std::string_view encodedId);
// The link kept from an earlier answer, or the game's own page; quotes and
// "[" removed; nothing if it is not http(s).
std::optional<std::string> FallbackLink(std::string_view saved, std::string_view storePage, std::string_view ownId);

}  // namespace kelvane::promo
