// Reaches only vendor-free engine headers.
#pragma once
#include <vector>
#include "platform/core/tidy.h"
