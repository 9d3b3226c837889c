/*
 * The shared race numbers are written from the scene's own fields before any bike is touched, so
 * code that reads Monitor or Constant_Init gets them even when no bike is wired. One of the two
 * bikes is then switched on and dressed, and its control is handed to whichever of the follow
 * camera, race camera and finish banner are set. It all happens once, in Awake.
 */
#include "game/race/vehicle_selection.h"

#include "game/menus/legacy/first_screen.h"

#include "game/camera/camera_control.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/track/finish.h"
#include "game/vehicles/car_user_control.h"
#include "game/vehicles/kit/auto_cam.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace kelvane {

void VehicleSelection::Reflect(kv::Fields<VehicleSelection>& f) {
  f.Add("atvFlag", &VehicleSelection::atvFlag)
      .Add("atv", &VehicleSelection::atv)
      .Add("dirtbike", &VehicleSelection::dirtbike)
      .Add("autoCamScript", &VehicleSelection::autoCamScript)
      .Add("cameraControlScript", &VehicleSelection::cameraControlScript)
      .Add("finishScript", &VehicleSelection::finishScript)
      .Add("total_bikes", &VehicleSelection::total_bikes).Range(1, 5)
      .Add("levelFinishedPointNum", &VehicleSelection::levelFinishedPointNum).Range(0, 100000);
}

void VehicleSelection::Awake() {
  if (!Monitor::delegateObject) {
    // A level opened on its own: bring the overlay in on top of it.
    world().scenes().Load("Essential", kv::LoadMode::kAdditive);
    Monitor::gameStatus = GameStatus::kRacing;
  }
  Monitor::levelFinishedPointNum = levelFinishedPointNum;
  // The player starts counted in last place: with total_bikes 5, playerPosition, noOfCars and
  // totalCars all become 5, and totalOpponent below becomes 4.
  Constant_Init::playerPosition = Constant_Init::noOfCars = totalCars = total_bikes;
  Monitor::totalOpponent = total_bikes - 1;
  kv::GameObject* chosen = atvFlag ? atv : dirtbike;
  // Without a chosen bike the race numbers above stand, but carUserScript and the camera targets
  // keep their old values.
  if (!chosen) return;
  chosen->SetActive(true);
  // The colours picked on the classic menu's bike screen (the model's own by default).
  DressBike(*chosen, Constant_Init::selectedColor, Constant_Init::selectedCharacter);
  carUserScript = chosen->GetComponent<CarUserControl>();
  if (autoCamScript) autoCamScript->SetTarget(&chosen->transform());
  if (cameraControlScript) cameraControlScript->carUserScript = carUserScript;
  if (finishScript) finishScript->player = carUserScript;
}

KV_REGISTER_COMPONENT(VehicleSelection)

}  // namespace kelvane
