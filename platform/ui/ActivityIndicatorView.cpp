/*
 * Draws a spinner of twelve spokes and steps its bright spoke round by a chain of run loop timers.
 * Starting shows the view and posts one timer; each firing advances the step, asks for a redraw
 * and posts the next, until stopping cancels the pending one. Drawing turns the current step into
 * a fade along the spokes.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/SystemColor.h"

#include <cmath>
#include <numbers>

namespace tov {

namespace {

constexpr int kSpokes = 12;
// One turn a second, a spoke at a time.
constexpr double kStepInterval = 1.0 / kSpokes;

bool isLarge(ActivityIndicatorViewStyle s)
{
    return s == ActivityIndicatorViewStyle::Large || s == ActivityIndicatorViewStyle::WhiteLarge;
}

}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(ActivityIndicatorViewStyle style)
{
    auto view = make<ActivityIndicatorView>({}, style);
    view->setFrame(Rect({}, view->intrinsicContentSize()));
    return view;
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : m_style(style)
{
    setContentMode(ContentMode::Redraw);
    userInteractionEnabled = false;
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    if (m_timer)
        RunLoop::main().cancelTimer(m_timer);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle style)
{
    m_style = style;
    // The old centre is read before the resize, so the view grows or shrinks in place: centred at
    // 50, going from 20 to 37 wide moves the left edge from 40 to 31.5.
    const Point c = center();
    const Size s = intrinsicContentSize();
    setFrame(Rect(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height));
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    // While animating, the new value waits for stopAnimating.
    m_hidesWhenStopped = hides;
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    // A second start would otherwise begin a second timer chain and double the speed.
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    scheduleStep();
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    if (m_timer) {
        RunLoop::main().cancelTimer(m_timer);
        m_timer = 0;
    }
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::scheduleStep()
{
    // The timer holds the view weakly, so a pending step does not keep it alive.
    std::weak_ptr<View> weak = weak_from_this();
    m_timer = RunLoop::main().postAfter(kStepInterval, [weak] {
        auto self = std::static_pointer_cast<ActivityIndicatorView>(weak.lock());
        if (!self || !self->m_animating)
            return;
        self->m_step = (self->m_step + 1) % kSpokes;
        self->setNeedsDisplay();
        self->scheduleStep();
    });
}

Size ActivityIndicatorView::intrinsicContentSize() const
{
    return isLarge(m_style) ? Size { 37, 37 } : Size { 20, 20 };
}

uint64_t ActivityIndicatorView::drawingFingerprint() const
{
    return Fingerprint().add(color).value();
}

void ActivityIndicatorView::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect b = bounds();
    const Point c = b.center();
    const double radius = std::min(b.width(), b.height()) / 2;
    const bool white = m_style == ActivityIndicatorViewStyle::White || m_style == ActivityIndicatorViewStyle::WhiteLarge;
    const Color base = color.value_or(white ? Color::white() : SystemColor::systemGray());
    const double width = radius * 0.22;
    for (int i = 0; i < kSpokes; ++i) {
        // The brightest spoke is the current step; the ones behind it fade.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // Runs from 1.0 at age 0 to 0.25 at age 11. With m_step 0, spoke 1 has age (0 - 1 + 12) %
        // 12 = 11 and is the faintest; adding kSpokes keeps the remainder from going negative.
        const double alpha = 1.0 - 0.75 * age / (kSpokes - 1);
        const double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        const double dx = std::cos(angle), dy = std::sin(angle);
        BezierPath spoke;
        spoke.moveTo({ c.x + dx * radius * 0.5, c.y + dy * radius * 0.5 });
        // Stops half a line width short because the round cap adds that much: with radius 10 the
        // width is 2.2, the line ends at 8.9 and the cap reaches 10.
        spoke.lineTo({ c.x + dx * (radius - width / 2), c.y + dy * (radius - width / 2) });
        spoke.lineCap = LineCap::Round;
        context.setStrokeColor(base.withAlphaComponent(base.alphaComponent() * alpha));
        context.setLineWidth(width);
        context.strokePath(spoke);
    }
}

std::string ActivityIndicatorView::debugDetails() const
{
    return View::debugDetails() + (m_animating ? " animating" : "");
}

} // namespace tov
