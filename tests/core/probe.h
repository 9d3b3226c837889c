// A component that logs every hook it receives, to pin the frame order.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace kvtest {

// An inline function's static is one object for the whole test program, so entries pile up across
// files and tests until someone clears the list.
inline std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> log;
  return log;
}

class Probe : public kv::Component {
  KV_COMPONENT(Probe)
 public:
  std::string label = "p";  // prefix of this probe's log lines
  bool routine = false;     // start a routine that logs once per frame
  // These names are the keys a scene file uses to set the fields; a label loaded that way is in
  // place before Awake logs.
  static void Reflect(kv::Fields<Probe>& f) {
    f.Add("label", &Probe::label);
    f.Add("routine", &Probe::routine);
  }
  // The label is read at the time of the call, so hooks that run inside AddComponent log as "p"
  // until the test renames the probe.
  void Say(const std::string& hook) { ProbeLog().push_back(label + "." + hook); }
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void Start() override {
    Say("Start");
    if (routine) StartCoroutine(Tick());
  }
  void FixedUpdate() override { Say("FixedUpdate"); }
  void Update() override { Say("Update"); }
  void LateUpdate() override { Say("LateUpdate"); }
  void OnTriggerEnter(kv::Collider&) override { Say("OnTriggerEnter"); }
  void OnTriggerStay(kv::Collider&) override { Say("OnTriggerStay"); }
  void OnTriggerExit(kv::Collider&) override { Say("OnTriggerExit"); }
  void OnBecameVisible() override { Say("OnBecameVisible"); }
  void OnBecameInvisible() override { Say("OnBecameInvisible"); }
  void OnDisable() override { Say("OnDisable"); }
  void OnDestroy() override { Say("OnDestroy"); }
  // Logs before its first wait, so the first entry lands inside Start, right behind "Start". It
  // has no end of its own and runs until it is stopped from outside.
  kv::Routine Tick() {
    for (;;) {
      Say("routine");
      co_await kv::NextFrame();
    }
  }
};

}  // namespace kvtest
