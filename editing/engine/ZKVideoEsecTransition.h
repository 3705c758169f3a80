#pragma once

// A transition at a clip's end: its type (0 none, 1 dissolve, 2 push, 3 wipe),
// a push's direction, its length and a range kept for the caller. Plain record.

#include "platform/media/MediaTime.h"
#include "platform/media/TimeRange.h"

#include <memory>

class ZKVideoEsecTransition {
public:
    static std::shared_ptr<ZKVideoEsecTransition> videoTransition();
    static std::shared_ptr<ZKVideoEsecTransition> disolveTransitionWithCompressVideoDuration(tov::MediaTime duration);
    static std::shared_ptr<ZKVideoEsecTransition> pushTransitionWithCompressVideoDurationDirection(tov::MediaTime duration, int direction);

    int type { 1 };
    // Kept only for a push; any other type stores INT_MAX.
    void setDirection(int direction);
    int direction() const { return m_direction; }
    // All zero: an invalid time.
    tov::MediaTime duration {};
    tov::TimeRange timeRange { tov::TimeRange::invalid() };

private:
    int m_direction { 0 };
};
