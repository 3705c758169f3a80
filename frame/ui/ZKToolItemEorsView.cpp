/*
 * Builds the tile's icon and labels lazily: each accessor creates its subview on the first call,
 * adds it to the tile and keeps it. The setters and layoutSubviews go through these accessors, so
 * whichever runs first makes what it needs. Layout derives the title's frame from the icon's and
 * the subtitle's from the title's, so that order must stay.
 */
#include "frame/ui/ZKToolItemEorsView.h"

#include "frame/ui/ZKViewGeometry.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace {

constexpr double kCornerRadius = 8;
constexpr double kTitleFontSize = 18;
constexpr double kSubtitleFontSize = 14;
// Long titles in narrow tiles and other languages shrink rather than cut off.
constexpr double kMinimumScaleFactor = 0.3;

std::shared_ptr<tov::Label> makeTileLabel(double fontSize, const tov::Color& color)
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::systemFont(fontSize));
    label->setTextAlignment(tov::TextAlignment::Left);
    label->setNumberOfLines(0);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(kMinimumScaleFactor);
    label->setTextColor(color);
    return label;
}

}

std::shared_ptr<ZKToolItemEorsView> ZKToolItemEorsView::create(const tov::Rect& frame)
{
    // The constructor is protected and View is a friend, so tiles are made through make.
    return make<ZKToolItemEorsView>(frame);
}

ZKToolItemEorsView::ZKToolItemEorsView()
{
    setClipsToBounds(true);
    layer()->setCornerRadius(kCornerRadius);
}

const std::shared_ptr<tov::ImageView>& ZKToolItemEorsView::iconImageView()
{
    if (!m_iconImageView) {
        // This frame is only a starting value; layoutSubviews replaces it.
        m_iconImageView = tov::ImageView::create(tov::Rect(0, 0, 24, 24));
        m_iconImageView->setContentMode(tov::ContentMode::ScaleAspectFit);
        addSubview(m_iconImageView);
    }
    return m_iconImageView;
}

const std::shared_ptr<tov::Label>& ZKToolItemEorsView::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = makeTileLabel(kTitleFontSize, currentTextColor());
        addSubview(m_titleLabel);
    }
    return m_titleLabel;
}

const std::shared_ptr<tov::Label>& ZKToolItemEorsView::subtitleLabel()
{
    if (!m_subtitleLabel) {
        m_subtitleLabel = makeTileLabel(kSubtitleFontSize, currentTextColor());
        addSubview(m_subtitleLabel);
    }
    return m_subtitleLabel;
}

void ZKToolItemEorsView::addTarget(tov::GestureRecognizer::Action action)
{
    // Nothing here removes an earlier recogniser, so a second call adds to the first.
    addGestureRecognizer(tov::TapGestureRecognizer::create(std::move(action)));
}

void ZKToolItemEorsView::setTitle(const std::string& title)
{
    titleLabel()->setText(title);
}

void ZKToolItemEorsView::setSubtitle(const std::string& subtitle)
{
    subtitleLabel()->setText(subtitle);
}

void ZKToolItemEorsView::setIconImage(std::shared_ptr<tov::Image> image)
{
    iconImageView()->setImage(std::move(image));
}

void ZKToolItemEorsView::setTextColor(const tov::Color& color)
{
    // Stored first, because the calls below may create the labels, and a new label reads the
    // stored colour.
    m_textColor = color;
    titleLabel()->setTextColor(color);
    subtitleLabel()->setTextColor(color);
}

tov::Color ZKToolItemEorsView::currentTextColor() const
{
    return m_textColor.value_or(tov::Color::white());
}

void ZKToolItemEorsView::layoutSubviews()
{
    tov::View::layoutSubviews();
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    // A tile 170 wide gives a side of 30; from a width of 204 on, the cap of 36 holds.
    const double side = std::min(width * 3.0 / 17.0, 36.0);
    const tov::Rect icon(width - side - 8, height * 0.12, side, side);
    iconImageView()->setFrame(icon);
    auto& title = titleLabel();
    // Leaves 8 points on each side of the title. In a tile of 170 x 100 the icon starts at x 132,
    // so the title is 116 wide and ends at 124.
    title->setFrame({ 8, icon.origin.y, icon.origin.x - 16, 40 });
    // Moves the centre only and keeps the height of 40: with the icon's middle at 27 the title
    // spans 7 to 47.
    ZKViewGeometry::setzk_center_y(*title, static_cast<float>(icon.midY()));
    const double titleBottom = title->frame().maxY();
    // Fills what remains down to 4 points above the bottom edge, here 100 - 47 - 4 = 49. It needs
    // the title's final position, so it comes after the centring.
    subtitleLabel()->setFrame({ 8, titleBottom, width - 16, height - titleBottom - 4 });
}
