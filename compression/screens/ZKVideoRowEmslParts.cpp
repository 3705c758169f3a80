/*
 * Builds the views of a video row, places them, and turns sizes, lengths and byte counts into what
 * the row prints. The texts and the percentage pass through truncatedInteger, so odd doubles are
 * handled in one place. The layout measures the overlay labels, so their texts must be set before
 * layoutThumbnail runs, and it must run again when a text changes.
 */
#include "compression/screens/ZKVideoRowEmslParts.h"

#include "frame/base/ZKStringFormat.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ImageResources.h"

#include <cmath>
#include <limits>

namespace ZKVideoRowEmslParts {

namespace {

// The overlays' height: one line of 10 pt text with a little air.
constexpr double kOverlayHeight = 16;
// Overlay text keeps 3 points from the label's edges.
constexpr double kOverlayPadding = 3;

}

int64_t truncatedInteger(double value)
{
    // Tested first: a NaN fails both range comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    // 2^63 is the first double beyond the range; anything from it on saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    // Strictly below, because -2^63 is itself a valid int64_t and converts exactly.
    if (value < -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(value));
}

std::string pixelSizeText(tov::Size size)
{
    return std::to_string(truncatedInteger(size.width)) + "x" + std::to_string(truncatedInteger(size.height));
}

std::string playLengthText(double seconds)
{
    return ZKStringFormat::getNewTimeFromDurationSecond(truncatedInteger(seconds));
}

std::optional<SavePercentage> savePercentage(uint64_t afterBytes, uint64_t beforeBytes)
{
    if (beforeBytes == 0)
        return std::nullopt;
    // Bytes of 1 after and 8 before give 0.125, then 12.5, then 13 percent. The flag comes from
    // the unrounded ratio, so 1001 after 1000 reads 100 percent and is still larger.
    const float ratio = static_cast<float>(static_cast<double>(afterBytes) / static_cast<double>(beforeBytes));
    const float percent = ratio * 100.0f;
    return SavePercentage { truncatedInteger(std::round(static_cast<double>(percent))), ratio > 1.0f };
}

std::shared_ptr<tov::ImageView> makeThumbnailView()
{
    auto view = tov::ImageView::create();
    view->setContentMode(tov::ContentMode::ScaleAspectFill);
    view->layer()->setCornerRadius(5);
    // Aspect fill draws past the frame when the proportions differ; the mask cuts that off along
    // with the corners.
    view->layer()->setMasksToBounds(true);
    view->setBackgroundColor(tov::Color::fromWhite(0.5, 0.2));
    return view;
}

std::shared_ptr<tov::Label> makeOverlayLabel(uint32_t roundedCorner)
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::systemFont(10, tov::FontWeight::Medium));
    label->setTextColor(tov::Color::white());
    label->setTextAlignment(tov::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    label->setBackgroundColor(tov::Color::fromWhite(0, 0.5));
    label->layer()->setCornerRadius(5);
    label->layer()->setMaskedCorners(roundedCorner);
    label->layer()->setMasksToBounds(true);
    return label;
}

std::shared_ptr<tov::Button> makePlayButton()
{
    auto button = tov::Button::buttonWithType(tov::ButtonType::Custom);
    button->setTitle("", tov::ControlStateNormal);
    button->setImage(tov::ImageResources::named(kPlayImageName), tov::ControlStateNormal);
    return button;
}

void layoutThumbnail(const tov::Rect& frame, tov::ImageView& thumbnail, tov::Label& leftOverlay, tov::Label& rightOverlay,
    tov::Button& button)
{
    thumbnail.setFrame(frame);
    button.setFrame(frame);
    const double y = frame.maxY() - kOverlayHeight;
    auto fitted = [&](tov::Label& label) {
        // An empty label gets width 0, so no dark box is left on the picture.
        const double natural = label.text().empty() ? 0 : label.intrinsicContentSize().width + 2 * kOverlayPadding;
        // Half the frame at most, so the two overlays cannot overlap: in a frame 100 wide, a text
        // of 60 wants 66 and gets 50, and the label shrinks its font.
        return std::min(natural, frame.width() / 2);
    };
    leftOverlay.setFrame({ frame.minX(), y, fitted(leftOverlay), kOverlayHeight });
    // Worked out before the frame is set, because the right label's x depends on it: a right edge
    // at 110 and a width of 30 start it at 80.
    const double rightWidth = fitted(rightOverlay);
    rightOverlay.setFrame({ frame.maxX() - rightWidth, y, rightWidth, kOverlayHeight });
}

}
