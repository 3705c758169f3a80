#pragma once

// The label category that sizes a label's frame to its text, measured with the
// label's font (wrapping within a maximum width, any number of lines). Main thread
// only.

#include "platform/graphics/Color.h"
#include "platform/ui/Font.h"

#include <memory>

namespace tov {
class Label;
}

namespace ZKLabelFitting {

// Width becomes the text's width within maxWidth; origin and height kept.
void adjustsWidthToFitText(tov::Label& label, double maxWidth);
// The same without a width limit.
void adjustsWidthToFitText(tov::Label& label);
// Size becomes the text's size within maxWidth; origin kept.
void adjustsSizeToFitText(tov::Label& label, double maxWidth);
// Height becomes the text's height without limits; origin and width kept.
void adjustsHeightToFitText(tov::Label& label);

// A label in the system font of size and weight that shrinks its text down to half
// its size to fit its width: the value labels of the compress screens and rows.
std::shared_ptr<tov::Label> shrinkingLabel(double size, tov::FontWeight weight, const tov::Color& color);

}
