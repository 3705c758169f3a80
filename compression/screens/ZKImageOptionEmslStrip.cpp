/*
 * Builds and places the option strips that the image screens share, so that they look and measure
 * alike. makeStrip styles and loads one strip, layoutOptions stacks the whole area from top to
 * bottom, and titleAt reads an option by index. The tag given to makeStrip is what
 * isDimensionsStrip later tests, which lets one data source serve both strips.
 */
#include "compression/screens/ZKImageOptionEmslStrip.h"

#include "frame/base/ZKColorConstructors.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace ZKImageOptionEmslStrip {

std::shared_ptr<tov::HorizontalSelectionView> makeStrip(int tag, std::weak_ptr<tov::HorizontalSelectionViewDataSource> dataSource,
    std::weak_ptr<tov::HorizontalSelectionViewDelegate> delegate)
{
    auto strip = tov::HorizontalSelectionView::create();
    strip->tag = tag;
    tov::HorizontalSelectionView::CellStyle style;
    style.rounded = true;
    style.tintColor = ZKColorConstructors::colorWithHexRGB("#2E73E8");
    style.textColor = tov::Color::white();
    style.alternateTextColor = tov::Color::gray();
    style.font = tov::Font::systemFont(19);
    style.selectedFont = tov::Font::systemFont(19);
    style.colorHeight = 2;
    strip->setCellStyle(style);
    strip->alternateTextColor = ZKColorConstructors::colorWithHexRGB("#C0C0C0");
    strip->layer()->setCornerRadius(8);
    strip->setCellGap(tag == kDimensionsTag ? 35 : 70);
    strip->setDataSource(std::move(dataSource));
    strip->setDelegate(std::move(delegate));
    // Comes last, when the style, data source and delegate are in place for the load.
    strip->reloadData();
    return strip;
}

bool isDimensionsStrip(const tov::HorizontalSelectionView& strip)
{
    return strip.tag == kDimensionsTag;
}

void layoutOptions(const OptionViews& views, double top, double width)
{
    constexpr double kTitleHeight = 30;
    constexpr double kStripHeight = 40;
    constexpr double kTabletExtraTitleWidth = 100;
    const bool tablet = tov::Screen::main().traits().idiom == tov::UserInterfaceIdiom::Pad;
    const double titleWidth = 170 + (tablet ? kTabletExtraTitleWidth : 0);
    double y = top + 8;
    views.dimensionsTitle.setFrame({ 16, y, titleWidth, kTitleHeight });
    // Ends 4 points before Customize: at width 375 on a phone it is 375 - 130 - 170 = 75 wide,
    // from 186 to 261, with Customize at 265. The clamp covers a tablet width under 400, where the
    // result would be negative.
    views.dimensionsValue.setFrame({ 16 + titleWidth, y, std::max(0.0, width - 130 - titleWidth), kTitleHeight });
    views.customize.setFrame({ width - 110, y, 100, kTitleHeight });
    y += kTitleHeight + 4;
    views.dimensions.setFrame({ 16, y, width - 32, kStripHeight });
    y += kStripHeight + 8;
    views.qualityTitle.setFrame({ 16, y, titleWidth, kTitleHeight });
    y += kTitleHeight + 4;
    views.quality.setFrame({ 16, y, width - 32, kStripHeight });
}

std::optional<std::string> titleAt(const std::vector<std::string>& titles, int64_t index)
{
    // The lower bound is tested before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int64_t>(titles.size()))
        return std::nullopt;
    return titles[static_cast<size_t>(index)];
}

}
