#pragma once

// The colour class's constructors for the app: colours from hexadecimal texts such as
// "#0B61FF" (every screen writes its colours this way), from 0..255 components, and a
// pattern colour made of an image drawn into a bitmap. Stateless; any thread (the
// pattern constructor draws into a bitmap of its own).

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string_view>

namespace tov {
class Image;
}

namespace ZKColorConstructors {

// Trimmed and upper-cased, a text of at least six characters loses a leading "0X" and
// then a leading "#"; exactly six characters left are read as RRGGBB (a pair that does
// not start with a hexadecimal digit reads as 0). Anything else gives the clear colour.
tov::Color colorWithHexRGBAlpha(std::string_view text, double alpha);
tov::Color colorWithHexRGB(std::string_view text);

// Each component divided by 255; alpha 0..1.
tov::Color colorWithRed255Green255Blue255Alpha(int red, int green, int blue, double alpha);

// Draws the image at its own size at the origin of a scale-1 bitmap of sizeInPoints and
// answers a pattern colour of that bitmap; an error for an empty or oversized size.
tov::ErrorOr<tov::Color> colorForImageForSize(const std::shared_ptr<tov::Image>& image, tov::Size sizeInPoints);

}
