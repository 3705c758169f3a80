#pragma once

#include "timeline/TimelineTrimRange.h"

// The trim timeline's trim range: start and end in seconds.
struct ZKVideoTimelineTrrmmTrim : TimelineTrimRange {
};
