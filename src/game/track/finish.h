// Swaps the start banner for the finish banner once the player's bike
// control reports it is half-way. It never swaps back.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class GameObject;
}

namespace kelvane {

class CarUserControl;

class Finish : public kv::Component {
  KV_COMPONENT(Finish)
 public:
  kv::GameObject* start = nullptr;   // the start banner
  kv::GameObject* finish = nullptr;  // the finish banner
  CarUserControl* player = nullptr;  // the player's bike control (found in the scene when not set)

  static void Reflect(kv::Fields<Finish>& f);
  void Start() override;
  void Update() override;

 private:
  bool swapped_ = false;
};

}  // namespace kelvane
