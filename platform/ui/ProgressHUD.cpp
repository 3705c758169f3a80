/*
 * Shows a bezel with an indicator, two labels and a button centred over a view, and fades it in
 * and out. Setters store their value and pass it to the current indicator; updateIndicator
 * rebuilds that indicator when the mode changes and applies the stored progress and colour again.
 * Layout stacks whatever has content and sizes the bezel around it. Showing and hiding share
 * m_generation and m_delayTimer, so a later call overrides a fade or delayed hide still pending,
 * and a hide that completes ends in done.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/LabelMetrics.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace tov {

namespace {

constexpr double kBezelCornerRadius = 5;
constexpr double kLabelFontSize = 16;
constexpr double kDetailsFontSize = 12;
constexpr double kButtonCornerRadius = 4;
constexpr EdgeInsets kButtonInsets { 4, 10, 4, 10 };
// Labels measure against this height when they may take any number of lines.
constexpr double kUnlimited = 100000;

}

std::shared_ptr<ProgressHUD> ProgressHUD::create(const Rect& frame)
{
    auto hud = make<ProgressHUD>(frame);
    hud->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    // A text set while shown asks the bezel, not the HUD, for a new layout.
    std::weak_ptr<View> weak = hud;
    // Set here and not in the constructor, because a weak pointer to the HUD exists only once a
    // shared pointer owns it. A strong one would make a cycle through the bezel.
    hud->m_bezel->contentLayout = [weak] {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock()))
            self->layoutBezel();
    };
    return hud;
}

ProgressHUD::ProgressHUD()
    : m_contentColor(Color::black().withAlphaComponent(0.7))
{
    setBackgroundColor(Color::clear());
    setAlpha(0);
    m_bezel = ProgressHUDBezelView::create();
    m_bezel->setBackgroundColor(Color::fromWhite(0.9, 0.97));
    m_bezel->layer()->setCornerRadius(kBezelCornerRadius);
    m_bezel->setClipsToBounds(true);
    addSubview(m_bezel);
    m_label = Label::create();
    m_label->setFont(Font::boldSystemFont(kLabelFontSize));
    m_label->setTextAlignment(TextAlignment::Center);
    m_detailsLabel = Label::create();
    m_detailsLabel->setFont(Font::boldSystemFont(kDetailsFontSize));
    m_detailsLabel->setTextAlignment(TextAlignment::Center);
    m_detailsLabel->setNumberOfLines(0);
    m_button = Button::create();
    m_button->titleLabel()->setFont(Font::boldSystemFont(kDetailsFontSize));
    m_button->setContentEdgeInsets(kButtonInsets);
    m_button->layer()->setCornerRadius(kButtonCornerRadius);
    m_button->layer()->setBorderWidth(1);
    m_bezel->addSubview(m_label);
    m_bezel->addSubview(m_detailsLabel);
    m_bezel->addSubview(m_button);
    // Must come after the labels and the button exist, since it ends by colouring them.
    updateIndicator();
    applyContentColor();
}

ProgressHUD::~ProgressHUD()
{
    if (m_delayTimer)
        RunLoop::main().cancelTimer(m_delayTimer);
}

// Without a view the HUD goes on the application's first window; with no window either, the result
// is null, so callers must check it.
std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& view, bool animated)
{
    std::shared_ptr<View> target = view;
    if (!target) {
        auto windows = Application::shared().windows();
        if (windows.empty())
            return nullptr;
        target = windows.front();
    }
    auto hud = create(target->bounds());
    target->addSubview(hud);
    hud->showAnimated(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const View& view)
{
    const auto& subviews = view.subviews();
    // Searches from the end of the subview list, so of several showing HUDs the one added last is
    // found.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it); hud && hud->isShowing())
            return hud;
    }
    return nullptr;
}

bool ProgressHUD::hideHUDForView(View& view, bool animated)
{
    auto hud = HUDForView(view);
    if (!hud)
        return false;
    // Makes done take the HUD out of its view once the fade ends, not just hide it.
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimated(animated);
    return true;
}

void ProgressHUD::setMode(ProgressHUDMode mode)
{
    // Setting the same mode again keeps the current indicator, so a running spinner does not start
    // over.
    if (mode == m_mode)
        return;
    m_mode = mode;
    updateIndicator();
}

void ProgressHUD::setProgress(double progress)
{
    // Out-of-range values are pinned: 1.7 becomes 1 and -0.2 becomes 0. The value is kept even if
    // the current indicator cannot show it, for updateIndicator to apply later.
    m_progress = std::clamp(progress, 0.0, 1.0);
    if (auto indicator = std::dynamic_pointer_cast<ProgressHUDIndicatorView>(m_indicator))
        indicator->setProgress(m_progress);
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view)
{
    // Kept in any mode, and picked up by updateIndicator when the mode becomes CustomView.
    m_customView = std::move(view);
    if (m_mode == ProgressHUDMode::CustomView)
        updateIndicator();
}

void ProgressHUD::setContentColor(const Color& color)
{
    m_contentColor = color;
    applyContentColor();
}

void ProgressHUD::updateIndicator()
{
    if (m_indicator)
        m_indicator->removeFromSuperview();
    m_indicator.reset();
    switch (m_mode) {
    case ProgressHUDMode::Indeterminate: {
        auto spinner = ActivityIndicatorView::create(ActivityIndicatorViewStyle::Large);
        spinner->startAnimating();
        m_indicator = spinner;
        break;
    }
    case ProgressHUDMode::Determinate:
        m_indicator = ProgressHUDIndicatorView::create(ProgressIndicatorStyle::Pie);
        break;
    case ProgressHUDMode::AnnularDeterminate:
        m_indicator = ProgressHUDIndicatorView::create(ProgressIndicatorStyle::Ring);
        break;
    case ProgressHUDMode::DeterminateHorizontalBar:
        m_indicator = ProgressHUDIndicatorView::create(ProgressIndicatorStyle::Bar);
        break;
    case ProgressHUDMode::CustomView:
        m_indicator = m_customView;
        break;
    case ProgressHUDMode::Text:
        break;
    }
    if (m_indicator)
        m_bezel->addSubview(m_indicator);
    setProgress(m_progress);
    applyContentColor();
    setNeedsLayout();
}

void ProgressHUD::applyContentColor()
{
    m_label->setTextColor(m_contentColor);
    m_detailsLabel->setTextColor(m_contentColor);
    m_button->setTitleColor(m_contentColor, ControlStateNormal);
    m_button->layer()->setBorderColor(m_contentColor);
    // The casts pick out the indicators that take a colour; a custom view of another type keeps
    // its own colours, and a null indicator matches neither.
    if (auto indicator = std::dynamic_pointer_cast<ProgressHUDIndicatorView>(m_indicator))
        indicator->setColor(m_contentColor);
    if (auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(m_indicator)) {
        spinner->color = m_contentColor;
        spinner->setNeedsDisplay();
    }
}

void ProgressHUD::layoutSubviews()
{
    View::layoutSubviews();
    layoutBezel();
}

void ProgressHUD::layoutBezel()
{
    const Rect b = bounds();
    // Four margins come off the width: two inside the bezel around the text and two left outside
    // it.
    const double maxWidth = std::max(0.0, b.width() - 4 * kMargin);
    std::vector<std::pair<View*, Size>> items;
    if (m_indicator) {
        // A size already set on the indicator wins, and the intrinsic size serves only while the
        // frame is empty. Later passes therefore reuse the size given by the first.
        Size s = m_indicator->frame().size;
        if (s.width <= 0 || s.height <= 0)
            s = m_indicator->intrinsicContentSize();
        items.emplace_back(m_indicator.get(), s);
    }
    m_label->setHidden(m_label->text().empty());
    m_detailsLabel->setHidden(m_detailsLabel->text().empty());
    m_button->setHidden(m_button->titleForState(ControlStateNormal).empty());
    for (View* v : { static_cast<View*>(m_label.get()), static_cast<View*>(m_detailsLabel.get()) }) {
        if (v->isHidden())
            continue;
        // The width is capped before the height is measured, because the text wraps at that width.
        Size s = v->sizeThatFits({ maxWidth, kUnlimited });
        s.width = std::min(s.width, maxWidth);
        // As tall as the glyphs reach (a fallback font's Arabic ones reach past the lines).
        if (auto label = dynamic_cast<Label*>(v))
            s.height = LabelMetrics::wholeTextHeight(*label, s.width);
        items.emplace_back(v, s);
    }
    if (!m_button->isHidden())
        items.emplace_back(m_button.get(), m_button->intrinsicContentSize());
    // Items 37 and 90 wide and 37 and 20 high give a bezel of 90 by 57 plus kSpacing, with kMargin
    // added on each side. The narrower item is centred, 26.5 in from the margin.
    double width = 0, height = 0;
    for (const auto& [v, s] : items) {
        width = std::max(width, s.width);
        height += s.height;
    }
    // Gaps lie only between items, and the check keeps size() - 1 from wrapping around when there
    // are none.
    if (!items.empty())
        height += kSpacing * double(items.size() - 1);
    width += 2 * kMargin;
    height += 2 * kMargin;
    m_bezel->setFrame(Rect(b.midX() + offset.x - width / 2, b.midY() + offset.y - height / 2, width, height));
    double y = kMargin;
    for (const auto& [v, s] : items) {
        v->setFrame(Rect((width - s.width) / 2, y, s.width, s.height));
        y += s.height + kSpacing;
    }
}

void ProgressHUD::showAnimated(bool animated)
{
    // Outdates a fade-out still running: if hiding took number 5, this makes it 6, and the fade's
    // callback sees the mismatch and skips done. Cancelling the timer likewise stops an earlier
    // delayed hide from ending this new showing.
    ++m_generation;
    if (m_delayTimer) {
        RunLoop::main().cancelTimer(m_delayTimer);
        m_delayTimer = 0;
    }
    m_showing = true;
    setHidden(false);
    setNeedsLayout();
    if (!animated) {
        setAlpha(1);
        return;
    }
    ViewAnimation::animate(kAnimationDuration, [this] { setAlpha(1); });
}

void ProgressHUD::hideAnimated(bool animated)
{
    // A second hide while the first is fading does nothing, so done and its completion block do
    // not run twice.
    if (!m_showing)
        return;
    m_showing = false;
    const uint64_t generation = ++m_generation;
    if (m_delayTimer) {
        RunLoop::main().cancelTimer(m_delayTimer);
        m_delayTimer = 0;
    }
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    ViewAnimation::animate(
        kAnimationDuration, [this] { setAlpha(0); },
        [weak, generation](bool) {
            auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
            if (self && self->m_generation == generation)
                self->done();
        });
}

void ProgressHUD::hideAnimatedAfterDelay(bool animated, double delay)
{
    // A new delay replaces the pending one, so only the last call counts.
    if (m_delayTimer)
        RunLoop::main().cancelTimer(m_delayTimer);
    std::weak_ptr<View> weak = weak_from_this();
    m_delayTimer = RunLoop::main().postAfter(delay, [weak, animated] {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
            // Cleared before hiding, so hideAnimated does not try to cancel the timer that is just
            // firing.
            self->m_delayTimer = 0;
            self->hideAnimated(animated);
        }
    });
}

void ProgressHUD::done()
{
    // removeFromSuperview may drop the last reference to the HUD, yet completionBlock is read
    // after it.
    std::shared_ptr<View> keep = shared_from_this();
    setHidden(true);
    if (removeFromSuperViewOnHide)
        removeFromSuperview();
    if (completionBlock) {
        // Runs a copy, so the block may replace or clear completionBlock without destroying itself
        // while it runs.
        auto completion = completionBlock;
        completion();
    }
}

} // namespace tov
