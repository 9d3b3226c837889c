// An image writer in quotes, through an engine header.
#pragma once
#include "platform/render/picture.h"
