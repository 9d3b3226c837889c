// A vendor header straight in game code.
#pragma once
#include <fmt/format.h>
