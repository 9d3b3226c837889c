#include <gtest/gtest.h>

#include "physics_components/physics_fixture.h"
#include "platform/physics/spring_joint.h"

namespace kvtest {
namespace {

class Springs : public PhysicsTest {};

// A 1 kg box on a 100 N/m spring from a world point settles g/k below the
// end of its free length, and a disabled spring lets it fall.
TEST_F(Springs, AHangingBoxSettlesWhereTheSpringCarriesItsWeight) {
  kv::GameObject* box = Box("box", {0, 4, 0}, {0.5f, 0.5f, 0.5f});
  Dynamic(box, 1.0f)->angularDrag = 1.0f;
  auto* s = box->AddComponent<kv::SpringJoint>();
  s->connectedAnchor = {0, 5, 0};
  s->spring = 100;
  s->damper = 4;
  s->maxDistance = 1;
  Ticks(600);
  EXPECT_NEAR(box->transform().position().y, 5.0f - 1.0f - 9.81f / 100.0f, 0.02f);
  EXPECT_NEAR(s->currentLength(), 1.0f + 9.81f / 100.0f, 0.02f);
  s->SetEnabled(false);
  Ticks(50);
  EXPECT_LT(box->transform().position().y, 3.5f);
}

}  // namespace
}  // namespace kvtest
