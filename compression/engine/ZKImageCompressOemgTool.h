#pragma once

// Photo resizing and JPEG size fitting for the compression flows: the documents
// compress driver and the single image screen draw a photo into a bitmap of the
// output size before encoding it. Class operations only, with no state; they run on
// the caller's thread and may be called from any thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZKImageCompressOemgTool {
public:
    // A new image of size points at the device screen's scale. With stretch the
    // photo fills the size, distorted; without it the photo fills the size keeping
    // its aspect ratio, centred, and what overflows is cropped.
    static tov::ErrorOr<std::shared_ptr<tov::Image>> ResizeImageWithImageAndSizeScale(const tov::Image& image, tov::Size size, bool stretch);

    // The JPEG at quality 1.0, or, while it is longer than limitBytes, at qualities
    // 0.1 lower each time: at most ten steps, the last one at the lowest quality,
    // which is answered even when it is still too long.
    static tov::ErrorOr<std::vector<uint8_t>> OnlyCompressToDataWithImageFileSize(const tov::Image& image, uint64_t limitBytes);

    // Where the photo is drawn for an aspect fill of a target of size points.
    static tov::Rect aspectFillRect(tov::Size imageSize, tov::Size targetSize);
};
