#include "platform/graphics/ImageOrientation.h"

namespace tov {

ImageOrientation imageOrientationFromExif(int exifOrientation)
{
    switch (exifOrientation) {
    case 2:
        return ImageOrientation::UpMirrored;
    case 3:
        return ImageOrientation::Down;
    case 4:
        return ImageOrientation::DownMirrored;
    case 5:
        return ImageOrientation::LeftMirrored;
    case 6:
        return ImageOrientation::Right;
    case 7:
        return ImageOrientation::RightMirrored;
    case 8:
        return ImageOrientation::Left;
    default:
        return ImageOrientation::Up;
    }
}

int exifFromImageOrientation(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Up:
        return 1;
    case ImageOrientation::UpMirrored:
        return 2;
    case ImageOrientation::Down:
        return 3;
    case ImageOrientation::DownMirrored:
        return 4;
    case ImageOrientation::LeftMirrored:
        return 5;
    case ImageOrientation::Right:
        return 6;
    case ImageOrientation::RightMirrored:
        return 7;
    case ImageOrientation::Left:
        return 8;
    }
    return 1;
}

bool orientationSwapsAxes(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

cairo_matrix_t orientationMatrix(ImageOrientation orientation, double w, double h)
{
    // Each case writes upright (u, v) from stored (x, y) as
    // u = xx * x + xy * y + x0 and v = yx * x + yy * y + y0.
    cairo_matrix_t m;
    switch (orientation) {
    case ImageOrientation::Up:
        cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0);
        break;
    case ImageOrientation::UpMirrored: // u = w - x, v = y
        cairo_matrix_init(&m, -1, 0, 0, 1, w, 0);
        break;
    case ImageOrientation::Down: // u = w - x, v = h - y
        cairo_matrix_init(&m, -1, 0, 0, -1, w, h);
        break;
    case ImageOrientation::DownMirrored: // u = x, v = h - y
        cairo_matrix_init(&m, 1, 0, 0, -1, 0, h);
        break;
    case ImageOrientation::Right: // quarter turn clockwise: u = h - y, v = x
        cairo_matrix_init(&m, 0, 1, -1, 0, h, 0);
        break;
    case ImageOrientation::Left: // quarter turn counter-clockwise: u = y, v = w - x
        cairo_matrix_init(&m, 0, -1, 1, 0, 0, w);
        break;
    case ImageOrientation::LeftMirrored: // transpose: u = y, v = x
        cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0);
        break;
    case ImageOrientation::RightMirrored: // transverse: u = h - y, v = w - x
        cairo_matrix_init(&m, 0, -1, -1, 0, h, w);
        break;
    }
    return m;
}

} // namespace tov
