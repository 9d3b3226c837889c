// A font lookup through an engine header.
#pragma once
#include "platform/render/fonts.h"
