/*
 * Draws a title between left and right item views, with a back button titled after the item below,
 * over a background chosen from the bar's state. Changes to items, appearances, compactness or
 * scroll-edge state go through rebuild(), which replaces the hosted subviews and then requests
 * layout and drawing. layoutSubviews() places the views rebuild() collected. rebuild(), drawRect()
 * and drawingFingerprint() share currentAppearance(), so text, background and hairline follow the
 * same choice.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/foundation/SystemText.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"

#include <algorithm>

namespace tov {

namespace {

// Items sit this far from the bar's edges and from each other.
constexpr double kEdgeMargin = 8;
constexpr double kItemSpacing = 8;
// The translucent default background lets a little of the content show through.
constexpr double kTranslucentAlpha = 0.94;
// Back titles longer than this become "Back", so the title keeps its room.
constexpr size_t kLongestBackTitle = 12;

// The 3 point pen with round ends covers x from 1 to 12 and y from 0.5 to 20.5, so the stroke just
// fits the bitmap. Null when the bitmap cannot be made.
std::shared_ptr<Image> backChevron()
{
    // A 13 x 21 point chevron, the platform's back indicator.
    auto bitmap = BitmapContext::create({ 13, 21 }, Screen::main().scale());
    if (bitmap.isError())
        return nullptr;
    cairo_t* cr = bitmap.value()->cairo();
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 10.5, 2);
    cairo_line_to(cr, 2.5, 10.5);
    cairo_line_to(cr, 10.5, 19);
    cairo_stroke(cr);
    return bitmap.value()->makeImage();
}

}

std::shared_ptr<NavigationBar> NavigationBar::create(const Rect& frame)
{
    return make<NavigationBar>(frame);
}

NavigationBar::NavigationBar()
{
    m_titleLabel = Label::create();
    m_titleLabel->setFont(Font::systemFont(17, FontWeight::Semibold));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    addSubview(m_titleLabel);
    m_backButton = Button::buttonWithType(ButtonType::System);
    m_backButton->setImage(backChevron(), ControlStateNormal);
    m_backButton->imageView()->setRenderingMode(ImageRenderingMode::AlwaysTemplate);
    m_backButton->setTitleEdgeInsets({ 0, 6, 0, -6 });
    m_backButton->titleLabel()->setFont(Font::systemFont(17));
    m_backButton->accessibilityLabel = "Back";
    m_backButton->addAction(
        [this](Control&) {
            if (onBack) {
                // Run a copy, so a handler that replaces or clears onBack does not destroy the
                // function while it runs.
                auto back = onBack;
                back();
            }
        },
        ControlEventTouchUpInside);
    addSubview(m_backButton);
}

NavigationBar::~NavigationBar()
{
    for (const auto& item : m_items)
        item->setChangeHandler({});
}

NavigationBar::Appearances& NavigationBar::appearance()
{
    // One set for the whole process, handed out by reference. Editing it rebuilds no bar: an
    // existing bar takes a new title font or colour at its next rebuild(), while drawRect() reads
    // the set on each draw.
    static Appearances appearances;
    return appearances;
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool)
{
    // Unhook the old list before it is replaced, or an item that left the bar would still trigger
    // rebuilds.
    for (const auto& item : m_items)
        item->setChangeHandler({});
    m_items = std::move(items);
    watchItems();
    rebuild();
}

void NavigationBar::watchItems()
{
    // Held weakly, so an item kept elsewhere does not keep the bar alive. With three items the
    // loop below starts at index 1; with one it starts at 0.
    std::weak_ptr<View> weak = weak_from_this();
    auto handler = [weak] {
        if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock()))
            self->rebuild();
    };
    // Only the top two items are drawn (the second for the back title).
    for (size_t i = m_items.size() >= 2 ? m_items.size() - 2 : 0; i < m_items.size(); ++i)
        m_items[i]->setChangeHandler(handler);
}

void NavigationBar::setStandardAppearance(std::optional<NavigationBarAppearance> appearance)
{
    m_standard = std::move(appearance);
    rebuild();
}

void NavigationBar::setScrollEdgeAppearance(std::optional<NavigationBarAppearance> appearance)
{
    m_scrollEdge = std::move(appearance);
    rebuild();
}

void NavigationBar::setCompactAppearance(std::optional<NavigationBarAppearance> appearance)
{
    m_compact = std::move(appearance);
    rebuild();
}

// Compact wins over scroll edge, and within each state the bar's own appearance wins over the
// app-wide one. A compact bar with neither compact appearance set falls through to the scroll-edge
// or standard choice. m_compact_ is the state, m_compact the appearance for it.
NavigationBarAppearance NavigationBar::currentAppearance() const
{
    const Appearances& global = appearance();
    const NavigationBarAppearance standard = m_standard ? *m_standard : global.standard;
    if (m_compact_) {
        if (m_compact)
            return *m_compact;
        if (global.compact)
            return *global.compact;
    }
    if (m_atScrollEdge) {
        if (m_scrollEdge)
            return *m_scrollEdge;
        if (global.scrollEdge)
            return *global.scrollEdge;
        // The standard backgroundColor is not carried over: a bar that is normally red turns clear
        // at the edge but keeps its title colour and font.
        NavigationBarAppearance edge = NavigationBarAppearance::withTransparentBackground();
        edge.shadowColor = standard.shadowColor;
        edge.titleColor = standard.titleColor;
        edge.titleFont = standard.titleFont;
        return edge;
    }
    return standard;
}

// A given colour with alpha 0.5 keeps it while the bar is translucent and is raised to 1 when it
// is not. The transparent kind is exempt, because its clear colour at alpha 1 would become solid.
Color NavigationBar::backgroundDrawColor() const
{
    const NavigationBarAppearance a = currentAppearance();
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
    // An opaque bar shows no content through it, whatever the colour says.
    if (!m_translucent && a.background != BarBackground::Transparent)
        color = color.withAlphaComponent(1);
    return color;
}

void NavigationBar::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    setNeedsDisplay();
}

void NavigationBar::setAtScrollEdge(bool atEdge)
{
    if (atEdge == m_atScrollEdge)
        return;
    m_atScrollEdge = atEdge;
    rebuild();
}

void NavigationBar::setCompact(bool compact)
{
    if (compact == m_compact_)
        return;
    m_compact_ = compact;
    rebuild();
}

void NavigationBar::setContentTop(double top)
{
    if (top == m_contentTop)
        return;
    m_contentTop = top;
    setNeedsLayout();
}

// Left items take the back button's place unless the top item says they supplement it. A single
// item has nothing below it to go back to.
bool NavigationBar::isBackButtonShown() const
{
    auto top = topItem();
    return top && backItem() && !top->hidesBackButton()
        && (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton);
}

void NavigationBar::rebuild()
{
    // Remove the views remembered from the last run; the items may have changed their views since,
    // so they cannot be asked for the old ones.
    for (const auto& v : m_leftViews)
        v->removeFromSuperview();
    for (const auto& v : m_rightViews)
        v->removeFromSuperview();
    if (m_titleView)
        m_titleView->removeFromSuperview();
    m_leftViews.clear();
    m_rightViews.clear();
    m_titleView.reset();

    const NavigationBarAppearance a = currentAppearance();
    m_titleLabel->setTextColor(a.titleColor.value_or(SystemColor::label()));
    m_titleLabel->setFont(a.titleFont.value_or(Font::systemFont(17, FontWeight::Semibold)));
    auto top = topItem();
    m_titleLabel->setText(top ? top->title() : std::string());
    if (top && top->titleView()) {
        m_titleView = top->titleView();
        addSubview(m_titleView);
    }
    m_titleLabel->setHidden(m_titleView != nullptr);

    // The item's own back title comes first, then its title. "Settings" (8) is kept;
    // "Notifications" (13) exceeds the limit of 12 and becomes the localized "Back", as does an
    // empty title.
    if (auto back = backItem()) {
        std::string text = back->backButtonTitle.value_or(back->title());
        if (text.empty() || text.size() > kLongestBackTitle)
            text = SystemText::localized("Back");
        m_backButton->setTitle(text, ControlStateNormal);
    }
    m_backButton->setHidden(!isBackButtonShown());
    if (top) {
        for (const auto& item : top->leftBarButtonItems()) {
            if (auto v = item->view()) {
                m_leftViews.push_back(v);
                addSubview(v);
            }
        }
        for (const auto& item : top->rightBarButtonItems()) {
            if (auto v = item->view()) {
                m_rightViews.push_back(v);
                addSubview(v);
            }
        }
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void NavigationBar::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    const double h = contentHeight();
    const double y = m_contentTop;
    // Places one view centred in the content height and returns the next free x. From the right, x
    // is the view's right edge. A view 60 wide placed at 8 from the left gives 76; one 30 wide
    // placed from the right at 382 gives 344. A view with an empty frame is asked for its size.
    auto place = [&](View& v, double x, bool fromRight) {
        Size s = v.frame().size;
        if (s.width <= 0 || s.height <= 0)
            s = v.sizeThatFits({ b.width(), h });
        s.height = std::min(s.height, h);
        const double left = fromRight ? x - s.width : x;
        v.setFrame(Rect(left, y + (h - s.height) / 2, s.width, s.height));
        return fromRight ? left - kItemSpacing : left + s.width + kItemSpacing;
    };
    double left = kEdgeMargin;
    if (!m_backButton->isHidden()) {
        m_backButton->sizeToFit();
        left = place(*m_backButton, left, false);
    }
    for (const auto& v : m_leftViews)
        left = place(*v, left, false);
    double right = b.width() - kEdgeMargin;
    for (const auto& v : m_rightViews)
        right = place(*v, right, true);

    // The title is centred in the bar when it fits between the items, else in the
    // room they leave.
    View& title = m_titleView ? *m_titleView : static_cast<View&>(*m_titleLabel);
    Size ts = m_titleView ? m_titleView->frame().size : m_titleLabel->intrinsicContentSize();
    // In a bar 390 wide with left 76 and right 344, a title 200 wide is centred at x 95, while one
    // 250 wide would start at 70 and is pushed to 76. If the items leave no room, the title's
    // width is 0.
    const double room = std::max(0.0, right - left);
    ts.width = std::min(ts.width, room);
    ts.height = std::min(ts.height > 0 ? ts.height : h, h);
    double tx = (b.width() - ts.width) / 2;
    // The inner max keeps the upper bound from falling below left, which std::clamp does not
    // allow.
    tx = std::clamp(tx, left, std::max(left, right - ts.width));
    title.setFrame(Rect(tx, y + (h - ts.height) / 2, ts.width, ts.height));
}

// Built from what drawRect() takes from the appearance. The background kind counts besides the
// colour, because it decides whether a missing shadow colour means a separator line or none.
uint64_t NavigationBar::drawingFingerprint() const
{
    // The appearances can change without telling the bar (the app-wide one).
    const NavigationBarAppearance a = currentAppearance();
    return Fingerprint().add(backgroundDrawColor()).add(static_cast<uint64_t>(a.background)).add(a.shadowColor).value();
}

void NavigationBar::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect b = bounds();
    context.setFillColor(backgroundDrawColor());
    context.fillRect(b);
    const NavigationBarAppearance a = currentAppearance();
    if (a.background == BarBackground::Transparent && !a.shadowColor)
        return;
    // The hairline under the bar: one pixel of a 3x screen.
    context.setFillColor(a.shadowColor.value_or(SystemColor::separator()));
    context.fillRect(Rect(b.minX(), b.maxY() - 1.0 / 3, b.width(), 1.0 / 3));
}

} // namespace tov
