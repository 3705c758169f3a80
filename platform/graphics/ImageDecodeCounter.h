#pragma once

// Counts the images decoded (Image::fromFile, Image::fromData) on the main thread in
// this process. A screen that decodes while it scrolls or animates drops frames; its
// tests and benchmarks read the count before and after to see that its pictures are
// decoded elsewhere. Any thread.

#include <cstdint>

namespace tov {

class ImageDecodeCounter {
public:
    static uint64_t mainThreadDecodes();
    // Called by the decoders for every image they decode.
    static void noteDecode();
};

} // namespace tov
