#pragma once

// Reads a movie's rotation and its fixing composition as plain numbers, so that a test
// that makes its movies with the graphics-based fixtures can check them without
// including the media layer's geometry next to the graphics layer's.

#include <cstddef>
#include <string>

struct VideoRotationSummary {
    int degrees { 0 };
    double naturalWidth { 0 };
    double naturalHeight { 0 };
    double renderWidth { 0 };
    double renderHeight { 0 };
    // The natural frame's corners under the layer transform, as a bounding box.
    double mappedX { 0 };
    double mappedY { 0 };
    double mappedWidth { 0 };
    double mappedHeight { 0 };
    double frameDurationSeconds { 0 };
    size_t instructions { 0 };
};

VideoRotationSummary summarizeVideoRotation(const std::string& path);
