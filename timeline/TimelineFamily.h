#pragma once

// The two timeline families (the trim screen's and the split screen's) run the same
// algorithms; what sets them apart is this handful of settings. Every shared class
// of the module takes one of the two descriptions when it is built.

#include <optional>

struct TimelineFamily {
    // The container's fixed height at the top of its timeline view (split); none: it
    // fills the timeline view below a 36-point band with the trim labels (trim).
    std::optional<double> containerHeight;
    // The play-head shows its time in a pill at its top (trim) or is a bare line.
    bool playheadTimeBox;
    // Ruler labels: font size as a fraction of the ruler height, and how far below
    // the ruler's top their box starts.
    double rulerFontFactor;
    double rulerLabelOffset;
    // Thumbnails at the strip's height, or always this high (the split strip keeps
    // a band below them for the marker labels).
    std::optional<double> thumbnailHeight;
};

inline constexpr double kTimelineLabelBandHeight = 36;

inline const TimelineFamily kTrimTimelineFamily { std::nullopt, true, 0.7, 0, std::nullopt };
inline const TimelineFamily kSplitTimelineFamily { 100.0, false, 0.5, 3, 64.0 };
