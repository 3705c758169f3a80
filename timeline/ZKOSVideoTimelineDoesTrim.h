#pragma once

#include "timeline/TimelineTrimRange.h"

// The split timeline's trim range: start and end in seconds.
struct ZKOSVideoTimelineDoesTrim : TimelineTrimRange {
};
