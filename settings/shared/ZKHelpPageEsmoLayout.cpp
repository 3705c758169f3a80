/*
 * Makes the views the help pages are built from and does the measuring for their frames. A page
 * pins its scroll view once with pinToSafeArea and keeps the returned constraint, which it later
 * hands to followBanner. The functions keep no state of their own, so whatever has to last stays
 * with the page.
 */
#include "settings/shared/ZKHelpPageEsmoLayout.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace ZKHelpPageEsmoLayout {

namespace {

// Texts shrink to fit rather than being cut off, down to this share of their size.
constexpr double kMinimumTextScale = 0.3;
constexpr double kTextSize = 17;

std::shared_ptr<tov::Label> makeLabel(const std::string& text, const tov::Font& font)
{
    auto label = tov::Label::create();
    label->setText(text);
    label->setFont(font);
    // Zero means no limit on the number of lines, so long texts can wrap.
    label->setNumberOfLines(0);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(kMinimumTextScale);
    return label;
}

}

std::shared_ptr<tov::ScrollView> makeScrollView()
{
    auto scrollView = tov::ScrollView::create(tov::Screen::main().bounds());
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->accessibilityIdentifier = "help.scrollView";
    return scrollView;
}

std::shared_ptr<tov::LayoutConstraint> pinToSafeArea(tov::View& root, const std::shared_ptr<tov::View>& content)
{
    // The content joins the view tree first, so both sides of each constraint share a hierarchy
    // when they are activated.
    root.addSubview(content);
    auto& guide = root.safeAreaLayoutGuide();
    auto bottom = content->bottomAnchor().constraintEqualTo(guide.bottomAnchor());
    tov::LayoutConstraint::activate({
        content->leadingAnchor().constraintEqualTo(guide.leadingAnchor()),
        content->trailingAnchor().constraintEqualTo(guide.trailingAnchor()),
        content->topAnchor().constraintEqualTo(guide.topAnchor()),
        bottom,
    });
    return bottom;
}

void followBanner(tov::LayoutConstraint* bottomPin, double bannerHeight)
{
    // The constant is negative because y grows downwards: a banner of 50 sets -50 and lifts the
    // content's bottom edge by 50 points.
    if (bottomPin)
        bottomPin->setConstant(-bannerHeight);
}

std::shared_ptr<tov::Label> makeTitleLabel(const std::string& text)
{
    return makeLabel(text, tov::Font::boldSystemFont(kTextSize));
}

std::shared_ptr<tov::Label> makeTextLabel(const std::string& text)
{
    return makeLabel(text, tov::Font::systemFont(kTextSize));
}

std::shared_ptr<tov::View> makeLineView()
{
    auto line = tov::View::create();
    line->setBackgroundColor(tov::SystemColor::separator());
    return line;
}

std::shared_ptr<tov::ImageView> makeGuideImageView(const std::string& imageName)
{
    auto imageView = tov::ImageView::create(tov::ImageResources::named(imageName));
    imageView->layer()->setCornerRadius(6);
    imageView->layer()->setBorderWidth(0.5);
    imageView->layer()->setBorderColor(tov::SystemColor::systemGray());
    imageView->setClipsToBounds(true);
    imageView->accessibilityIdentifier = imageName;
    return imageView;
}

double heightForText(const tov::Label& label, double width)
{
    // The width is kept at 1 or more, since a page without a size yet would pass 0 - 32 = -32.
    tov::TextLayout layout(label.attributedText(), label.font(), label.textColor(), std::max(1.0, width), 0,
        tov::LineBreakMode::WordWrap, tov::TextAlignment::Left);
    // The cap applies before the padding, so the result can reach 999 + 20 = 1019.
    return std::min(layout.size().height, kMaximumTextHeight) + kTextPadding;
}

double heightForImage(const tov::ImageView& imageView, double width)
{
    const auto& image = imageView.image();
    if (!image)
        return 0;
    const tov::Size size = image->size();
    // Written as negated comparisons so that a NaN side, which fails every comparison, is rejected
    // along with zero and negative ones.
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return 0;
    // A 1200 by 800 image has a ratio of 1.5, so at width 300 it gets a height of 200.
    const double height = width / (size.width / size.height);
    // A negative width gives 0 instead of a negative height, and so does a quotient that is not
    // finite.
    return std::isfinite(height) ? std::max(0.0, height) : 0;
}

}
