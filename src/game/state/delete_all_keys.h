// Developer reset: with its switch set, clears the whole store at creation,
// so every first-run default applies again.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class DeleteAllKeys : public kv::Component {
  KV_COMPONENT(DeleteAllKeys)
 public:
  bool deleteAllKeys = false;  // clear the store when this object is created

  static void Reflect(kv::Fields<DeleteAllKeys>& f);
  void Awake() override;
};

}  // namespace kelvane
