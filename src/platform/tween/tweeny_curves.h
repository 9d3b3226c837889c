// Private to the tween module: the one place that includes tweeny. Only the
// module's .cpp files include this; tweeny's easing curves are used as
// shapes on [0, 1], the clocks are our own (see tweens.cpp).
#pragma once

// tweeny uses the fixed-width integer types without including their header,
// so <cstdint> must come first.
// clang-format off
#include <cstdint>
#include <tweeny/tweeny.h>
// clang-format on
