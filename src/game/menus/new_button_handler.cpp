/*
 * Registers a component whose button actions do nothing when called.
 */
#include "game/menus/new_button_handler.h"

namespace kelvane {

KV_REGISTER_COMPONENT(NewButtonHandler)

}  // namespace kelvane
