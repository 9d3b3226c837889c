#pragma once
#include <string>
#include "platform/core/inner.h"
