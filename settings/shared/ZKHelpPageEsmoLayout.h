#pragma once

// What the help pages share: their scroll view pinned to the safe area with one bottom
// pin that follows the banner, their title, text, separator and guide-picture views as
// the pages style them, and the two measures their frame layout rests on (a text's
// wrapped height, a picture's height at a width). The pages lay their content out by
// frames; only the scroll view (or the question list's table) is pinned. Main thread
// only.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>

namespace ZKHelpPageEsmoLayout {

// Left and right margins of a page's texts: a text is as wide as the view less both.
inline constexpr double kTextMargins = 32;
// Wrapped texts are measured up to this height.
inline constexpr double kMaximumTextHeight = 999;
// Breathing room added under every measured text.
inline constexpr double kTextPadding = 20;

std::shared_ptr<tov::ScrollView> makeScrollView();
// Adds content to root, pinned to root's safe area on all four edges; answers the bottom
// pin, whose constant the page moves when the banner comes and goes.
std::shared_ptr<tov::LayoutConstraint> pinToSafeArea(tov::View& root, const std::shared_ptr<tov::View>& content);
// Moves the bottom pin so that the content ends bannerHeight points above the safe
// area's bottom (0: at it).
void followBanner(tov::LayoutConstraint* bottomPin, double bannerHeight);

std::shared_ptr<tov::Label> makeTitleLabel(const std::string& text);
std::shared_ptr<tov::Label> makeTextLabel(const std::string& text);
std::shared_ptr<tov::View> makeLineView();
// A guide picture by resource name: rounded, with a thin grey border. A missing
// resource leaves the view without an image.
std::shared_ptr<tov::ImageView> makeGuideImageView(const std::string& imageName);

// The height of the label's text wrapped to width with the label's font, capped at
// kMaximumTextHeight, plus kTextPadding.
double heightForText(const tov::Label& label, double width);
// The height that keeps the image's aspect ratio at width; 0 without an image or for
// one with a zero side, so that no frame is ever NaN or infinite.
double heightForImage(const tov::ImageView& imageView, double width);

}
