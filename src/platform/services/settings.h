// The services' settings of a build: where the promotion service and the
// analytics collector are, and the store pages. Read from settings.json in
// the data folder (a flat object of strings), overridden by command-line
// options. A fresh build names no service, so it contacts nothing.
//
//   {"promotionService": "https://promo.example.com/",
//    "analyticsCollector": "https://collect.example.com/batch"}
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/subsystem.h"

namespace kv {

class Settings : public Subsystem {
 public:
  // The keys a settings file may hold, with their defaults.
  static const std::map<std::string, std::string, std::less<>>& Defaults();

  // Reads `path`; a missing file is no error. On a broken file (bad JSON, an
  // unknown key, a value that is not a string) the file's good keys are
  // still taken; returns the message naming the file and the key ("" if none).
  std::string LoadFile(const std::string& path);
  // A value, or its default; "" for an unknown key.
  std::string Get(std::string_view key) const;
  void Set(const std::string& key, std::string value) { values_[key] = std::move(value); }

  // The promotion service's base address for Android ("…/prod_Android/") or
  // iOS ("…/prod/"): the platform's own key, else the service root with the
  // platform's path; "" when no service is set.
  std::string PromotionBaseUrl(bool android) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace kv
