#pragma once
// The helper lives in the platform layer, which needs it for the protection key.
#include "platform/app_paths.h"
