#pragma once

// The rotation a video's first track asks for, in degrees. Kept in its own file
// because the media layer's geometry header cannot yet share a translation unit with
// the graphics layer's; the service's degressFromVideoFileWithAsset calls it. Pure;
// any thread.

namespace tov {
class Asset;
}

namespace FenwaVideoRotation {

// 90, 180 or 270 for the three quarter-turn transforms; 0 for anything else or no video track.
int degreesOfFirstVideoTrack(tov::Asset& asset);
// The same for a transform's four matrix entries.
int degreesForTransform(double a, double b, double c, double d);

}
