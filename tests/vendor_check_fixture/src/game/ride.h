// Two engine headers deep, Bullet maths.
#pragma once
#include "platform/physics/maths.h"
