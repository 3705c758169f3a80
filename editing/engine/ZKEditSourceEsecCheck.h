#pragma once

// What the editing engine checks before it cuts, crops or splits a clip, so that it
// refuses what it cannot do with an error that says what is wrong, instead of writing
// a file that is not what was asked (a still picture as a one-frame video, a black
// crop, a split that drops cuts). Stateless; any thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/Asset.h"
#include "platform/media/TimeRange.h"

#include <optional>
#include <vector>

class ZKEditSourceEsecCheck {
public:
    static constexpr const char* kErrorDomain = "TovaniqueEditErrorDomain";
    enum Code : int64_t {
        NoVideo = 1,
        StillPicture = 2,
        RangeOutsideClip = 3,
        CropOutsidePicture = 4,
        BadSplitPoint = 5,
    };

    // A source the engine can edit: readable, with a video track of more than one frame.
    static std::optional<tov::Error> videoSourceProblem(tov::Asset& asset);
    // A stretch inside the clip [0, duration] and not empty.
    static std::optional<tov::Error> rangeProblem(const tov::TimeRange& range, const tov::MediaTime& duration);
    // A crop rectangle (pixels of the upright picture) that is not empty and lies inside it.
    static std::optional<tov::Error> cropProblem(const tov::Rect& crop, tov::Size upright);
    // The cut times in increasing order; refused when one is given twice or does not lie
    // strictly inside the clip.
    static tov::ErrorOr<std::vector<double>> sortedSplitPoints(std::vector<double> points, double duration);
};
