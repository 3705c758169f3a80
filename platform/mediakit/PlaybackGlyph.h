#pragma once

// The play and pause glyphs of the toolkit's media controls, drawn by the toolkit
// itself as the system draws its own: a white triangle or two white bars on a faint
// dark disc, so that they read over a white picture as well as over a black one. The
// images keep their own colours (they are never tinted). Main thread only, since they
// are drawn at the main screen's scale.

#include "platform/graphics/Image.h"

#include <memory>

namespace tov {

enum class PlaybackGlyphKind { Play,
    Pause };

class PlaybackGlyph {
public:
    // A square image of side points; null only when the bitmap cannot be made.
    static std::shared_ptr<Image> image(PlaybackGlyphKind kind, double side);
};

} // namespace tov
