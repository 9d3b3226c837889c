#include "game/track/ranking.h"

#include <algorithm>
#include <cmath>

#include "game/state/constant_init.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/legacy_gui.h"
#include "platform/ui/rect_transform.h"

namespace kelvane {

int RankPlayer(int base, int slots) {
  const auto& riders = Constant_Init::cPlayerDistanceCrossed;
  if (Constant_Init::playerDistanceCrossed <= 0) {
    // The furthest progress starts at the line, so until the player has
    // passed it the grid decides: the progress now (below zero behind the
    // line, as the riders' own figures are) against the riders in the race.
    const int inRace = std::clamp(Constant_Init::noOfCars - 1, 0, static_cast<int>(riders.size()));
    int place = 1;
    for (int i = 0; i < inRace; ++i)
      if (riders[static_cast<size_t>(i)] >= Constant_Init::playerProgress) ++place;
    return place;
  }
  int place = base;
  const int n = std::min<int>(slots, static_cast<int>(riders.size()));
  for (int i = 0; i < n; ++i)
    if (riders[static_cast<size_t>(i)] < Constant_Init::playerDistanceCrossed) --place;
  return place;
}

namespace {
// Markers 0..3 follow the computer slots, marker 4 the player.
template <class F>
void PlaceMarkers(F&& place) {
  for (int i = 0; i < 4; ++i) place(i, std::trunc(Constant_Init::cPlayerDistanceCrossed[i]));
  place(4, std::trunc(Constant_Init::playerDistanceCrossed));
}
}  // namespace

// ---------------------------------------------------------------- current UI

void positiontracker1::Reflect(kv::Fields<positiontracker1>& f) { f.Add("CarColor", &positiontracker1::CarColor); }

void positiontracker1::Start() {
  bar = gameObject().GetComponent<kv::RectTransform>();
  for (int i = 0; i < static_cast<int>(CarColor.size()); ++i)
    if (CarColor[i]) CarColor[i]->gameObject().SetActive(i < Constant_Init::noOfCars - 1);
  if (CarColor.size() > 4 && CarColor[4]) CarColor[4]->gameObject().SetActive(true);
}

void positiontracker1::Update() {
  if (Constant_Init::gameState == GameState::kRacing)
    Constant_Init::playerPosition = RankPlayer(static_cast<int>(Constant_Init::cPlayerDistanceCrossed.size()) + 1, 4);
  PlaceMarkers([this](int i, float d) { updatePositionTraker(i, d); });
}

void positiontracker1::updatePositionTraker(int carNumber, float distance) {
  const float lap = Constant_Init::TotalTrackLength;
  if (lap == 0 || lap < distance) return;
  if (carNumber < 0 || carNumber >= static_cast<int>(CarColor.size()) || !CarColor[carNumber] || !bar) return;
  const float h = bar->size().y;
  const float y = std::trunc(distance * h * 0.982f / (static_cast<float>(Constant_Init::noOfLaps) * lap)) - 0.5f * h + 5;
  if (world().unseen()) {
    // Only the picture shows a marker: the last height of the run is set when the world settles.
    const size_t i = static_cast<size_t>(carNumber);
    if (heldY_.size() <= i) heldY_.resize(i + 1), held_.resize(i + 1);
    heldY_[i] = y;
    held_[i] = 1;
    world().PutOff(*this);
    return;
  }
  Place(carNumber, y);
}

void positiontracker1::Place(int carNumber, float y) {
  kv::Vec2 p = CarColor[static_cast<size_t>(carNumber)]->GetAnchoredPosition();
  p.y = y;
  CarColor[static_cast<size_t>(carNumber)]->SetAnchoredPosition(p);
}

void positiontracker1::OnSettle() {
  for (size_t i = 0; i < held_.size(); ++i)
    if (held_[i] && i < CarColor.size() && CarColor[i]) {
      held_[i] = 0;
      Place(static_cast<int>(i), heldY_[i]);
    }
}

KV_REGISTER_COMPONENT(positiontracker1)

// ---------------------------------------------------------------- legacy UI

void positiontracker::Reflect(kv::Fields<positiontracker>& f) { f.Add("CarColor", &positiontracker::CarColor); }

void positiontracker::Update() {
  // Only the riders that exist are counted, so fewer bikes rank 1 .. bikes.
  if (Constant_Init::gameState == GameState::kRacing)
    Constant_Init::playerPosition = RankPlayer(Constant_Init::noOfCars, Constant_Init::noOfCars - 1);
  PlaceMarkers([this](int i, float d) { updatePositionTraker(i, d); });
}

void positiontracker::updatePositionTraker(int carNumber, float distance) {
  const float lap = Constant_Init::TotalTrackLength;
  if (lap == 0) return;
  if (carNumber < 0 || carNumber >= static_cast<int>(CarColor.size()) || !CarColor[carNumber]) return;
  // The two whole numbers are multiplied first, as integers.
  const int offset = static_cast<int>(static_cast<float>(Constant_Init::positiontrackerlength * static_cast<int>(distance)) /
                                      (static_cast<float>(Constant_Init::noOfLaps) * lap)) +
                     7;
  CarColor[carNumber]->pixelInset.y = static_cast<float>(offset);
}

KV_REGISTER_COMPONENT(positiontracker)

}  // namespace kelvane
