#pragma once

// The eight orientations an image's stored pixels can have, with the phone
// platform's numbering, and their mapping to and from the EXIF orientation tag
// (1..8). The orientation says how to turn the stored pixels to show them upright:
// Right (EXIF 6, a portrait photo from a landscape sensor) turns them a quarter turn
// clockwise, Left (EXIF 8) a quarter turn counter-clockwise, Down half a turn, and
// the mirrored ones add a horizontal flip of the result.

#include <cairo.h>

namespace tov {

enum class ImageOrientation : int {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// EXIF 1..8 to the orientation; any other value (missing, corrupt) reads as Up.
ImageOrientation imageOrientationFromExif(int exifOrientation);
int exifFromImageOrientation(ImageOrientation orientation);

// Left, Right and their mirrored forms show the stored width as the height.
bool orientationSwapsAxes(ImageOrientation orientation);

// The affine map from stored pixel coordinates (a pixelWidth x pixelHeight bitmap,
// y down) to upright pixel coordinates, for drawing the bitmap upright.
cairo_matrix_t orientationMatrix(ImageOrientation orientation, double pixelWidth, double pixelHeight);

} // namespace tov
