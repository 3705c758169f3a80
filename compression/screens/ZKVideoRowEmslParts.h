#pragma once

// What the compress list's preview row and the result screen's row share: the
// thumbnail with its two overlay labels at its bottom corners, the play button on it,
// and the texts made from a model's sizes and lengths. Sizes and lengths are cut
// toward zero, never rounded, and no NaN or infinity becomes an integer.
// Main thread only (views); the texts are pure.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ZKVideoRowEmslParts {

// The name of the play glyph drawn on a thumbnail's button.
inline constexpr const char* kPlayImageName = "zkos_emsl_play";

// The value cut toward zero; 0 for a NaN, the nearest bound beyond the 64-bit range.
int64_t truncatedInteger(double value);
// "%dx%d" of the size cut toward zero ("1279x719" for 1279.6 × 719.5).
std::string pixelSizeText(tov::Size size);
// Minutes and seconds of the whole seconds (0:09, 1:15).
std::string playLengthText(double seconds);

// The output size in percent of the source size, rounded half away from zero from a
// single-precision ratio, and whether the ratio is above 1; nothing when the source
// size is 0 (the ratio has no value).
struct SavePercentage {
    int64_t percent;
    bool larger;
};
std::optional<SavePercentage> savePercentage(uint64_t afterBytes, uint64_t beforeBytes);

// A thumbnail view: rounded corners (5), clipped, filling its frame.
std::shared_ptr<tov::ImageView> makeThumbnailView();
// An overlay label: white 10 pt text on black at 0.5, rounded at one corner
// (tov::RectCornerBottomLeft or tov::RectCornerBottomRight).
std::shared_ptr<tov::Label> makeOverlayLabel(uint32_t roundedCorner);
// A clear button showing the play glyph in its centre.
std::shared_ptr<tov::Button> makePlayButton();
// Places the thumbnail in frame, the overlays along its bottom edge (left and right),
// and the button over the thumbnail.
void layoutThumbnail(const tov::Rect& frame, tov::ImageView& thumbnail, tov::Label& leftOverlay, tov::Label& rightOverlay,
    tov::Button& button);

}
