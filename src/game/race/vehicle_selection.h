// A level's race set-up: which of the player's two bikes rides, how many
// bikes race, where a lap ends, and the wiring of the chosen bike to the
// follow camera, the race camera and the finish banner. A level started on its own loads
// the shared overlay first.
#pragma once

#include "game/state/race_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class GameObject;
}

namespace kelvane {

class AutoCam;
class CameraControl;
class CarUserControl;
class Finish;

class VehicleSelection : public kv::Component, public VehicleSelectionState {
  KV_COMPONENT(VehicleSelection)
 public:
  bool atvFlag = true;                    // ride the quad (else the dirt bike)
  kv::GameObject* atv = nullptr;
  kv::GameObject* dirtbike = nullptr;
  AutoCam* autoCamScript = nullptr;       // the follow camera rig
  CameraControl* cameraControlScript = nullptr;  // the race camera: gets the chosen bike's control
  CarUserControl* carUserScript = nullptr;  // set here: the chosen bike's control
  Finish* finishScript = nullptr;         // the finish banner swap
  int32_t total_bikes = 5;                // bikes in the race, the player's included
  int32_t levelFinishedPointNum = 0;      // waypoint number that ends a lap

  static void Reflect(kv::Fields<VehicleSelection>& f);
  void Awake() override;
};

}  // namespace kelvane
