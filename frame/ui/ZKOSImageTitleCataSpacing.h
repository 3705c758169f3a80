#pragma once

// The button category that places a button's image and title relative to each other
// (image above, left of, below or right of the title, with a spacing) through the
// title and image edge insets, in the app's button look: a title that shrinks to fit,
// the system font of 13 points on a tablet and 11 on a phone, "#0B61FF" normally and
// "#7C7C7C" when disabled. Main thread only.

#include "platform/graphics/Geometry.h"

namespace tov {
class Button;
}

namespace ZKOSImageTitleCataSpacing {

enum ButtonEdgeInsetsStyle : int {
    ImageTop = 0,
    ImageLeft = 1,
    ImageBottom = 2,
    ImageRight = 3,
};

struct ImageTitleInsets {
    tov::EdgeInsets title;
    tov::EdgeInsets image;
};

// The insets for a style (any other style: all zero) from the image view's size, the
// title's natural size, the button's width and the spacing.
ImageTitleInsets insetsForStyle(int style, tov::Size imageSize, tov::Size titleSize, double buttonWidth, double space);

void layoutButtonWithEdgeInsetsStyleImageTitleSpace(tov::Button& button, int style, double space);

}
