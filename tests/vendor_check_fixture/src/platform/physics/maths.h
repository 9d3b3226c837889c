#pragma once
#include "bullet_bits.h"
