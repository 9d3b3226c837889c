#pragma once
#include <LinearMath/btVector3.h>
