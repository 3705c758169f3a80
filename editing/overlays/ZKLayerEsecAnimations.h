#pragma once

// The fade that image and title overlays share: opacity 0, 1, 1, 0 at 0, 25, 75 and
// 100 % of an item's range, starting at its timeline position, kept on the layer
// after it ends (a player may seek back over it). Null without a valid range or
// position. Main thread.

#include "platform/media/MediaTime.h"
#include "platform/media/TimeRange.h"
#include "platform/ui/MediaAnimation.h"

#include <memory>

std::shared_ptr<tov::MediaAnimation> zkFadeInFadeOutAnimation(const tov::TimeRange& range, tov::MediaTime startTimeInTimeline);
