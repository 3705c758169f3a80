#pragma once

// Animated GIFs for the picker's preview tests, made by the graphics tests' GIF
// encoder: every frame one flat colour of the encoder's 3-3-2 palette, so frames can
// be told apart after decoding, each with a delay of its own. Test thread only.

#include "platform/graphics/tests/GraphicsFixtures.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace picker_test {

// The palette index frame i is filled with: distinct for 256 frames in a row.
inline uint8_t gifFrameColorIndex(size_t frame) { return static_cast<uint8_t>((frame * 37 + 11) % 256); }

// Frame i shows for delaysInCentiseconds[i]; frames past the list repeat its last delay.
inline std::vector<uint8_t> makeAnimatedGif(size_t frameCount, const std::vector<int>& delaysInCentiseconds,
    int width = 8, int height = 8)
{
    std::vector<std::shared_ptr<tov::Image>> frames;
    std::vector<int> delays;
    for (size_t i = 0; i < frameCount; ++i) {
        // The colour whose 3-3-2 packing is the frame's palette index.
        const unsigned index = gifFrameColorIndex(i);
        const tov::Color color(((index >> 5) & 7) * 32 / 255.0, ((index >> 2) & 7) * 32 / 255.0, (index & 3) * 64 / 255.0);
        frames.push_back(tov::test::makeSolidImage(width, height, color));
        delays.push_back(delaysInCentiseconds[std::min(i, delaysInCentiseconds.size() - 1)]);
    }
    return tov::test::encodeGif(frames, delays);
}

}
