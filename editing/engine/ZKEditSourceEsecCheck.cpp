/*
 * Tests a source, a range, a crop rectangle or a list of split points and turns the first failure
 * into an error with a readable text. The checks do not depend on each other. An empty optional
 * means the test passed, while the split check hands back the sorted points instead.
 */
#include "editing/engine/ZKEditSourceEsecCheck.h"

#include "platform/foundation/DisplayText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace tov;

namespace {

// Durations and times are read from the container in ticks; a millisecond covers
// their rounding, and is far less than any frame.
constexpr double kSlackSeconds = 0.001;

std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", value);
    return text;
}

Error problem(ZKEditSourceEsecCheck::Code code, const std::string& text)
{
    return Error::make(ZKEditSourceEsecCheck::kErrorDomain, code, text);
}

} // namespace

std::optional<Error> ZKEditSourceEsecCheck::videoSourceProblem(Asset& asset)
{
    // Asked first, so that a file that cannot be read is reported with its own load error and not
    // as one without video.
    if (auto error = asset.loadError())
        return error;
    std::string name = DisplayText::quoted(std::filesystem::path(asset.path()).filename().string());
    auto tracks = asset.tracksWithMediaType(MediaType::Video);
    if (tracks.empty())
        return problem(NoVideo, "The file has no video, only sound or other data: " + name);
    if (tracks.front()->frameCount == 1)
        return problem(StillPicture, "The file is a still picture, not a video: " + name);
    return std::nullopt;
}

std::optional<Error> ZKEditSourceEsecCheck::rangeProblem(const TimeRange& range, const MediaTime& duration)
{
    double start = range.start.seconds();
    double end = range.end().seconds();
    double length = duration.seconds();
    // The form !(end > start) also catches a NaN time, which end <= start would let through.
    if (!range.start.isNumeric() || !range.duration.isNumeric() || !(end > start))
        return problem(RangeOutsideClip, "The range to cut is empty");
    // With a 10 s clip an end of 10.0005 s passes and 10.002 s is refused. The start gets no
    // slack.
    if (start < 0 || end > length + kSlackSeconds) {
        return problem(RangeOutsideClip,
            "The range " + seconds(start) + " to " + seconds(end) + " is not inside the clip, which lasts " + seconds(length));
    }
    return std::nullopt;
}

std::optional<Error> ZKEditSourceEsecCheck::cropProblem(const Rect& crop, Size upright)
{
    if (!(crop.size.width > 0) || !(crop.size.height > 0))
        return problem(CropOutsidePicture, "The crop rectangle is empty");
    char text[160];
    std::snprintf(text, sizeof text, "The crop rectangle (%g, %g, %g x %g) is not inside the %g x %g picture", crop.origin.x, crop.origin.y,
        crop.size.width, crop.size.height, upright.width, upright.height);
    // Touching the edge is allowed: x 1280 plus width 640 in a picture 1920 wide passes, width 641
    // does not.
    if (crop.origin.x < 0 || crop.origin.y < 0 || crop.origin.x + crop.size.width > upright.width || crop.origin.y + crop.size.height > upright.height)
        return problem(CropOutsidePicture, text);
    return std::nullopt;
}

ErrorOr<std::vector<double>> ZKEditSourceEsecCheck::sortedSplitPoints(std::vector<double> points, double duration)
{
    // Sorting puts equal points side by side, so comparing each with the one before finds a
    // repeat. For a 10 s clip, 7 and 3 come back as 3 and 7, while 0 or 10 is refused; an empty
    // list passes.
    std::sort(points.begin(), points.end());
    for (size_t i = 0; i < points.size(); ++i) {
        if (!(points[i] > 0) || !(points[i] < duration))
            return problem(BadSplitPoint, "The split point " + seconds(points[i]) + " is not inside the clip, which lasts " + seconds(duration));
        if (i > 0 && points[i] == points[i - 1])
            return problem(BadSplitPoint, "The split point " + seconds(points[i]) + " is given twice");
    }
    return points;
}
