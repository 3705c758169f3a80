#include "compression/screens/ZKImageOptionEmslStrip.h"

#include "frame/ZKColorConstructors.h"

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
    strip->reloadData();
    return strip;
}

bool isDimensionsStrip(const tov::HorizontalSelectionView& strip)
{
    return strip.tag == kDimensionsTag;
}

std::optional<std::string> titleAt(const std::vector<std::string>& titles, int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(titles.size()))
        return std::nullopt;
    return titles[static_cast<size_t>(index)];
}

}
