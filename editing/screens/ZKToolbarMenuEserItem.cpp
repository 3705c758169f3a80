#include "editing/screens/ZKToolbarMenuEserItem.h"

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

using namespace tov;

namespace {

constexpr double kIconCornerRadius = 5;

}

std::shared_ptr<ZKToolbarMenuEserItem> ZKToolbarMenuEserItem::create(const Rect& frame, GestureRecognizer::Action action,
    std::shared_ptr<ZKVideoToolEserInfo> toolInfo)
{
    auto item = make<ZKToolbarMenuEserItem>(frame);
    item->build();
    item->addGestureRecognizer(TapGestureRecognizer::create(std::move(action)));
    item->setToolInfo(std::move(toolInfo));
    return item;
}

void ZKToolbarMenuEserItem::build()
{
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const double b = w / 10;
    m_iconView = ImageView::create(Rect { b, b, w - 2 * b, w - 2 * b });
    m_iconView->setClipsToBounds(true);
    m_iconView->layer()->setCornerRadius(kIconCornerRadius);
    m_iconView->setContentMode(m_iconImageContentMode);
    addSubview(m_iconView);
    // The title takes the rest of the item below the icon, and at least one whole line
    // of its font: keeping a margin of b under it as well would leave the crop menu's
    // 12-point captions a 10-point strip and cut them in half. When the item is too
    // short for both, the title's line reaches up into the icon's bottom margin (its
    // leading above the letters, which overlaps nothing drawn).
    const Font font = Font::systemFont(12);
    const double iconBottom = m_iconView->frame().maxY();
    const double titleTop = std::max(0.0, std::min(iconBottom, h - std::ceil(font.lineHeight())));
    m_titleLabel = Label::create({ 0, titleTop, w, h - titleTop });
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setTextColor(Color::white());
    m_titleLabel->setFont(font);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setMinimumScaleFactor(0.3);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    addSubview(m_titleLabel);
}

void ZKToolbarMenuEserItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setBackgroundColor(selected ? selectedBgColor.value_or(Color::fromRGBA(0, 1, 1, 0.2)) : Color::clear());
}

void ZKToolbarMenuEserItem::setIconImageContentMode(ContentMode mode)
{
    m_iconImageContentMode = mode;
    m_iconView->setContentMode(mode);
}

void ZKToolbarMenuEserItem::setToolInfo(std::shared_ptr<ZKVideoToolEserInfo> info)
{
    m_toolInfo = std::move(info);
    if (!m_toolInfo)
        return;
    setTitle(m_toolInfo->title);
    setIconImage(m_toolInfo->iconImage());
}

std::string ZKToolbarMenuEserItem::title() const
{
    return m_titleLabel->text();
}

void ZKToolbarMenuEserItem::setTitle(const std::string& title)
{
    m_titleLabel->setText(title);
}

std::shared_ptr<Image> ZKToolbarMenuEserItem::iconImage() const
{
    return m_iconView->image();
}

void ZKToolbarMenuEserItem::setIconImage(std::shared_ptr<Image> image)
{
    m_iconView->setImage(std::move(image));
}
