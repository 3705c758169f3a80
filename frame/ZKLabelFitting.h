#pragma once

// The label category that sizes a label's frame to its text, measured with the
// label's font (wrapping within a maximum width, any number of lines). Main thread
// only.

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

}
