// Stand-ins for the promotion display: they record what the entry points ask.
#pragma once

#include <string>

#include "game/services/app_promo_display.h"

namespace kvtest {

// The canvas and slot fakes append to the same log, which keeps the order of calls across both.
// They hold it by reference, so it must be declared before them.
struct PromoLog {
  std::string calls;  // "show:<anchor> ", "hide:canvas ", "hide:slot "
};

class FakePromoCanvas : public kelvane::AppPromoCanvas {
 public:
  explicit FakePromoCanvas(PromoLog& log) : log_(log) { instance = this; }
  ~FakePromoCanvas() override {
    // Clears the pointer only while it still refers to this object, so a fake registered later
    // stays registered.
    if (instance == this) instance = nullptr;
  }
  kv::Transform* getMainScreenAdTransform() override { return Anchor(0); }
  kv::Transform* getPauseScreenAdTransform() override { return Anchor(1); }
  kv::Transform* getWinScreenAdTransform() override { return Anchor(2); }
  kv::Transform* getLostScreenAdTransform() override { return Anchor(3); }
  kv::Transform* getCrashScreenAdTransform() override { return Anchor(4); }
  void ShowAd(kv::Transform* at) override {
    static const char* names[] = {"main", "pause", "win", "lost", "crash"};
    // Finds the name by comparing addresses. A pointer that is none of this canvas's five anchors
    // logs nothing.
    for (int i = 0; i < 5; ++i)
      if (at == Anchor(i)) log_.calls += std::string("show:") + names[i] + " ";
  }
  void HideAd() override { log_.calls += "hide:canvas "; }

 private:
  // Distinct fake addresses; never dereferenced.
  kv::Transform* Anchor(int i) { return reinterpret_cast<kv::Transform*>(&anchors_[i]); }
  // One byte per anchor is enough, since only the addresses matter.
  char anchors_[5] = {};
  PromoLog& log_;
};

class FakePromoSlot : public kelvane::AppPromoTransform {
 public:
  explicit FakePromoSlot(PromoLog& log) : log_(log) { instance = this; }
  ~FakePromoSlot() override {
    if (instance == this) instance = nullptr;
  }
  void HideAd() override { log_.calls += "hide:slot "; }

 private:
  PromoLog& log_;
};

}  // namespace kvtest
