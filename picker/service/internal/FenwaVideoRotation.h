#pragma once

// The rotation a video's first track asks for, in degrees, and the composition that
// undoes it; the service's degressFromVideoFileWithAsset and fixedCompositionWithAsset
// are these. Pure; any thread.

#include <memory>

namespace tov {
class Asset;
struct VideoComposition;
}

namespace FenwaVideoRotation {

// 90, 180 or 270 for the three quarter-turn transforms; 0 for anything else or no video track.
int degreesOfFirstVideoTrack(tov::Asset& asset);
// The same for a transform's four matrix entries.
int degreesForTransform(double a, double b, double c, double d);

// A composition that turns the first video track upright: empty (no instructions,
// zero render size) for 0 degrees; otherwise 30 frames a second, one instruction
// over the whole asset, and one layer whose transform at time 0 undoes the rotation,
// with the render size swapped for quarter turns. This is what the export of an
// edited video applies when the picker's configuration asks to fix the composition.
tov::VideoComposition fixedCompositionWithAsset(const std::shared_ptr<tov::Asset>& asset);

}
