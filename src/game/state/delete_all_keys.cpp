/*
 * Wipes the persistent store on creation when its switch is set.
 */
#include "game/state/delete_all_keys.h"

#include "platform/core/store.h"
#include "platform/core/world.h"

namespace kelvane {

void DeleteAllKeys::Reflect(kv::Fields<DeleteAllKeys>& f) { f.Add("deleteAllKeys", &DeleteAllKeys::deleteAllKeys); }

void DeleteAllKeys::Awake() {
  // DeleteAll takes no key, so settings go along with progress.
  if (deleteAllKeys) world().store().DeleteAll();
}

KV_REGISTER_COMPONENT(DeleteAllKeys)

}  // namespace kelvane
