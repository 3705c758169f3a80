/*
 * Shows a row of items as buttons and reports taps on them. setItems replaces the items and
 * rebuilds one button per item, in the same order, so m_items and m_views are matched by index.
 * Changes to an item, the selection or an appearance then go through refresh, which rewrites the
 * existing buttons without recreating them. A tap only calls onSelect; the selection moves when
 * the owner answers with setSelectedItem. Layout and drawing read the current appearance and inset
 * afresh each time.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace tov {

namespace {

// Item images are drawn in a 25-point square above a 10-point title, whose label is
// as tall as the font's line so that descenders ("y", "q") are not cut off.
constexpr double kImageSide = 25;
constexpr double kTitleFontSize = 10;
constexpr double kTranslucentAlpha = 0.94;

}

std::shared_ptr<TabBar> TabBar::create(const Rect& frame)
{
    return make<TabBar>(frame);
}

// The items are shared and can outlive the bar, so its handlers are taken off them.
TabBar::~TabBar()
{
    for (const auto& item : m_items)
        item->setChangeHandler({});
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool)
{
    // The old handlers are cleared before the new ones are set; in the other order, an item
    // present in both lists would lose its handler.
    for (const auto& item : m_items)
        item->setChangeHandler({});
    m_items = std::move(items);
    // The bar owns the items and the items own these handlers, so a strong pointer here would form
    // a cycle and keep the bar alive.
    std::weak_ptr<View> weak = weak_from_this();
    for (const auto& item : m_items) {
        item->setChangeHandler([weak] {
            if (auto self = std::static_pointer_cast<TabBar>(weak.lock()))
                self->refresh();
        });
    }
    // A selected item that is still in the new list stays selected, wherever it now stands;
    // otherwise nothing is selected until setSelectedItem is called.
    auto selected = selectedItem();
    if (!selected || std::find(m_items.begin(), m_items.end(), selected) == m_items.end())
        m_selected.reset();
    rebuild();
}

void TabBar::setSelectedItem(const std::shared_ptr<TabBarItem>& item)
{
    // Held weakly and not checked against the items: null, or an item that is not in the bar,
    // leaves every button in the normal colour. onSelect is not called.
    m_selected = item;
    refresh();
}

std::shared_ptr<View> TabBar::itemView(size_t index) const
{
    return index < m_views.size() ? m_views[index].button : nullptr;
}

void TabBar::rebuild()
{
    for (const auto& v : m_views)
        v.button->removeFromSuperview();
    m_views.clear();
    std::weak_ptr<View> weak = weak_from_this();
    for (const auto& item : m_items) {
        ItemViews v;
        v.button = View::create();
        v.image = ImageView::create(Rect(0, 0, kImageSide, kImageSide));
        v.image->setContentMode(ContentMode::ScaleAspectFit);
        v.title = Label::create();
        v.title->setFont(Font::systemFont(kTitleFontSize, FontWeight::Medium));
        v.title->setTextAlignment(TextAlignment::Center);
        v.button->addSubview(v.image);
        v.button->addSubview(v.title);
        // The item is held weakly as well, so a button does not prolong its life; a tap after the
        // item is gone does nothing.
        std::weak_ptr<TabBarItem> weakItem = item;
        v.button->addGestureRecognizer(TapGestureRecognizer::create([weak, weakItem](GestureRecognizer&) {
            auto self = std::static_pointer_cast<TabBar>(weak.lock());
            auto tapped = weakItem.lock();
            if (self && tapped && self->onSelect) {
                // The copy keeps the function alive during the call even if the callee assigns a
                // new onSelect. The locked self and tapped do the same for the bar and the item,
                // should the callee replace the items.
                auto select = self->onSelect;
                select(*tapped);
            }
        }));
        addSubview(v.button);
        m_views.push_back(v);
    }
    refresh();
}

void TabBar::refresh()
{
    const TabBarAppearance a = currentAppearance();
    const Color selectedColor = a.selectedItemColor.value_or(tintColor());
    const Color normalColor = a.normalItemColor.value_or(SystemColor::systemGray());
    auto selected = selectedItem();
    // Bounded by both lists, so a refresh while their lengths differ reads past the end of
    // neither.
    for (size_t i = 0; i < m_items.size() && i < m_views.size(); ++i) {
        const auto& item = m_items[i];
        const ItemViews& v = m_views[i];
        const bool isSelected = item == selected;
        const Color color = isSelected ? selectedColor : normalColor;
        v.button->accessibilityLabel = item->title();
        v.button->accessibilityIdentifier = item->accessibilityIdentifier;
        v.title->setText(item->title());
        v.title->setTextColor(color);
        // A selected item without a selected image keeps its normal one and is told apart by
        // colour.
        v.image->setImage(isSelected && item->selectedImage() ? item->selectedImage() : item->image());
        // Any mode other than AlwaysOriginal is treated as a template, so that the image takes the
        // colour set below.
        v.image->setRenderingMode(item->renderingMode() == ImageRenderingMode::AlwaysOriginal
                ? ImageRenderingMode::AlwaysOriginal
                : ImageRenderingMode::AlwaysTemplate);
        v.image->setTintColor(color);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void TabBar::setStandardAppearance(std::optional<TabBarAppearance> appearance)
{
    m_standard = std::move(appearance);
    refresh();
}

void TabBar::setScrollEdgeAppearance(std::optional<TabBarAppearance> appearance)
{
    m_scrollEdge = std::move(appearance);
    refresh();
}

// At the scroll edge without an appearance of its own, the bar takes a transparent background but
// keeps the hairline and item colours of the standard appearance. The standard background colour
// is deliberately not carried over, since it would make the bar opaque again.
TabBarAppearance TabBar::currentAppearance() const
{
    const TabBarAppearance standard = m_standard.value_or(TabBarAppearance {});
    if (m_atScrollEdge) {
        if (m_scrollEdge)
            return *m_scrollEdge;
        TabBarAppearance edge = TabBarAppearance::withTransparentBackground();
        edge.shadowColor = standard.shadowColor;
        edge.selectedItemColor = standard.selectedItemColor;
        edge.normalItemColor = standard.normalItemColor;
        return edge;
    }
    return standard;
}

Color TabBar::backgroundDrawColor() const
{
    const TabBarAppearance a = currentAppearance();
    Color color;
    switch (a.background) {
    case BarBackground::Transparent:
        color = a.backgroundColor.value_or(Color::clear());
        break;
    case BarBackground::Opaque:
        color = a.backgroundColor.value_or(SystemColor::systemBackground());
        break;
    case BarBackground::Default:
        color = a.backgroundColor.value_or(SystemColor::systemBackground().withAlphaComponent(kTranslucentAlpha));
        break;
    }
    // A bar that is not translucent gets full alpha, so the default background goes from 0.94 to
    // 1. Transparent is left out, or its clear colour would turn into a solid one.
    if (!m_translucent && a.background != BarBackground::Transparent)
        color = color.withAlphaComponent(1);
    return color;
}

void TabBar::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    setNeedsDisplay();
}

void TabBar::setAtScrollEdge(bool atEdge)
{
    m_atScrollEdge = atEdge;
    // A full refresh and not just a redraw, because the two appearances can differ in their item
    // colours.
    refresh();
}

void TabBar::setContentBottomInset(double inset)
{
    if (inset == m_bottomInset)
        return;
    m_bottomInset = inset;
    setNeedsLayout();
}

void TabBar::layoutSubviews()
{
    View::layoutSubviews();
    // Also keeps the division by the number of buttons below from being by zero.
    if (m_views.empty())
        return;
    const Rect b = bounds();
    const double w = b.width() / double(m_views.size());
    // For a bar 83 points high with an inset of 34, h is 49. If the title is 12 high, the content
    // starts at (49 - 25 - 12) / 2 = 6 and the title at 31, which centres the pair above the
    // inset.
    const double h = std::max(0.0, b.height() - m_bottomInset);
    const double titleHeight = std::ceil(Font::systemFont(kTitleFontSize, FontWeight::Medium).lineHeight());
    const double contentTop = (h - kImageSide - titleHeight) / 2;
    for (size_t i = 0; i < m_views.size(); ++i) {
        const ItemViews& v = m_views[i];
        v.button->setFrame(Rect(w * double(i), 0, w, h));
        v.image->setFrame(Rect((w - kImageSide) / 2, contentTop, kImageSide, kImageSide));
        v.title->setFrame(Rect(0, contentTop + kImageSide, w, titleHeight));
    }
}

uint64_t TabBar::drawingFingerprint() const
{
    // The appearances can change without telling the bar (the app-wide one).
    const TabBarAppearance a = currentAppearance();
    // The background kind is added besides the colour because it also decides in drawRect whether
    // a hairline is drawn when no shadow colour is set.
    return Fingerprint().add(backgroundDrawColor()).add(static_cast<uint64_t>(a.background)).add(a.shadowColor).value();
}

void TabBar::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect b = bounds();
    context.setFillColor(backgroundDrawColor());
    context.fillRect(b);
    const TabBarAppearance a = currentAppearance();
    // An unset shadow colour means no hairline on a transparent bar, but the separator colour on
    // the other kinds.
    if (a.background == BarBackground::Transparent && !a.shadowColor)
        return;
    context.setFillColor(a.shadowColor.value_or(SystemColor::separator()));
    // A third of a point is one pixel on a screen with a scale of 3.
    context.fillRect(Rect(b.minX(), b.minY(), b.width(), 1.0 / 3));
}

} // namespace tov
