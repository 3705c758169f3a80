/*
 * Keeps a stack of view controllers, shows the top one under a navigation bar and slides between
 * screens. Pushes, pops and whole-stack changes first settle a running slide with
 * finishTransitionNow(), then go through transition(), which edits the stack, starts the
 * appearance calls and records a Transition. finishTransition() closes that record: at once when
 * nothing animates, otherwise from an animation's completion or when a later change interrupts.
 * m_shown stays the outgoing screen until then, and a serial number lets a late completion notice
 * that its slide is over.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// The screen underneath moves by this part of the width while the top one slides.
constexpr double kParallax = 0.3;
// A finished interactive pop completes when it got this far or was flung this fast
// (points per second); otherwise it springs back.
constexpr double kCompletionProgress = 0.5;
constexpr double kCompletionVelocity = 300;
// Even a nearly finished interactive pop animates this long, so it is seen to end.
constexpr double kShortestRemainder = 0.1;

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* controller)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& c) { return c.get() == controller; });
}

}

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    // The shared_ptr must exist before setViewControllers(), which leads to shared_from_this().
    // The view is not loaded yet, so that change finishes at once and loadView() shows the top
    // screen later.
    std::shared_ptr<NavigationController> nav(new NavigationController());
    if (root)
        nav->setViewControllers({ std::move(root) }, false);
    return nav;
}

void NavigationController::loadView()
{
    auto view = View::create(Screen::main().bounds());
    setView(view);
    m_bar = NavigationBar::create();
    // The controller holds the bar and the gesture, so a strong reference in their closures would
    // form a cycle and keep all of them alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_bar->onBack = [weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
            self->popViewController(true);
    };
    m_bar->setHidden(m_barHidden);
    view->addSubview(m_bar);
    m_popGesture = PanGestureRecognizer::create([weak](GestureRecognizer& r) {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
            self->handlePopGesture(r);
    });
    m_popGesture->maximumNumberOfTouches = 1;
    m_popGesture->setDelegate(std::static_pointer_cast<NavigationController>(weak_from_this().lock()));
    view->addGestureRecognizer(m_popGesture);
    updateBar();
    if (auto top = topViewController()) {
        // A stack change made before the view was loaded left m_shown unset, so it is set here.
        // The bar must already be in the view, because installView() inserts the screen below it.
        m_shown = top;
        installView(*top, false);
    }
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar()
{
    view();
    return m_bar;
}

const std::shared_ptr<PanGestureRecognizer>& NavigationController::interactivePopGestureRecognizer()
{
    view();
    return m_popGesture;
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (!top)
        return nullptr;
    if (auto presented = top->presentedViewController())
        return presented;
    return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildViewControllers() const
{
    if (m_shown)
        return { m_shown };
    return {};
}

bool NavigationController::isOnScreen() const
{
    return appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    TOV_ASSERT_MAIN_THREAD("NavigationController::setViewControllers");
    finishTransitionNow();
    // The direction follows the new top: from A, B, C a change to A, D slides as a push, while one
    // to A, B is a pop, because B was already in the stack.
    const bool push = !controllers.empty() && !contains(m_stack, controllers.back().get());
    transition(std::move(controllers), push, animated);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    TOV_ASSERT_MAIN_THREAD("NavigationController::pushViewController");
    if (!controller)
        return;
    finishTransitionNow();
    if (contains(m_stack, controller.get()) || controller->parentViewController()) {
        logLine("ui: attempt to push " + controller->className() + ", which is already in a container");
        return;
    }
    auto stack = m_stack;
    stack.push_back(controller);
    transition(std::move(stack), true, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    TOV_ASSERT_MAIN_THREAD("NavigationController::popViewController");
    finishTransitionNow();
    if (m_stack.size() < 2)
        return nullptr;
    auto popped = m_stack.back();
    transition({ m_stack.begin(), m_stack.end() - 1 }, false, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
    bool animated)
{
    TOV_ASSERT_MAIN_THREAD("NavigationController::popToViewController");
    finishTransitionNow();
    // An unknown controller, or the one already on top, pops nothing. Going from A, B, C to A
    // returns B, C and leaves A in the stack.
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [&](const auto& c) { return c.get() == controller; });
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    transition({ m_stack.begin(), it + 1 }, false, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    TOV_ASSERT_MAIN_THREAD("NavigationController::popToRootViewController");
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front().get(), animated);
}

void NavigationController::transition(std::vector<std::shared_ptr<ViewController>> newStack, bool push, bool animated,
    bool interactive)
{
    // Callbacks below may release the last outside reference to this controller, so one is held
    // for the whole call.
    std::shared_ptr<ViewController> keep = shared_from_this();
    std::vector<std::shared_ptr<ViewController>> removed, added;
    for (const auto& c : m_stack) {
        if (!contains(newStack, c.get()))
            removed.push_back(c);
    }
    for (const auto& c : newStack) {
        if (!contains(m_stack, c.get())) {
            if (c->parentViewController())
                c->removeFromParentViewController();
            added.push_back(c);
        }
    }
    for (const auto& c : added)
        addChildViewController(c);
    for (const auto& c : removed)
        c->willMoveToParentViewController(nullptr);
    m_stack = std::move(newStack);

    auto to = topViewController();
    auto from = m_shown;
    const bool onScreen = isViewLoaded() && isOnScreen();
    animated = animated && onScreen && from && to && from != to;
    if (to && to != from) {
        if (auto d = delegate())
            d->navigationControllerWillShowViewController(*this, *to, animated);
    }
    // In a pop the returning screen goes below the outgoing one, which slides off it. This runs
    // while m_shown is still the outgoing screen, because installView() uses it to find that
    // place.
    if (isViewLoaded() && to && to != from)
        installView(*to, !push);
    m_transition = Transition { from, to, removed, added, push, animated, interactive && animated };
    ++m_transitionSerial;
    // During a swipe the bar keeps the old items until the pop completes, so a cancelled swipe has
    // no items to put back.
    if (!interactive)
        updateBar();
    updateTabBar();
    if (onScreen && from != to) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    if (!animated) {
        finishTransition(true);
        return;
    }
    // From here handlePopGesture() moves the two views and decides how the transition ends.
    if (interactive)
        return;
    const double w = view()->bounds().width();
    // With a width of 400, a push starts the new screen at 400 and sends the old one to -120; a
    // pop starts the lower screen at -120 and sends the top one to 400.
    to->view()->setTransform(AffineTransform::makeTranslation(push ? w : -kParallax * w, 0));
    if (!push)
        view()->insertSubviewBelow(to->view(), from->view().get());
    const uint64_t serial = m_transitionSerial;
    std::weak_ptr<ViewController> weak = weak_from_this();
    ViewAnimation::animate(
        kTransitionDuration, 0, TimingCurve::easeInOut(),
        [&] {
            to->view()->setTransform(AffineTransform::identity());
            from->view()->setTransform(AffineTransform::makeTranslation(push ? -kParallax * w : w, 0));
        },
        [weak, serial](bool) {
            // This transition may have been finished early and followed by another. The serial
            // then differs, and the old completion leaves the new slide alone.
            auto self = std::static_pointer_cast<NavigationController>(weak.lock());
            if (self && self->m_transition && self->m_transitionSerial == serial)
                self->finishTransition(true);
        });
}

void NavigationController::finishTransition(bool completed)
{
    if (!m_transition)
        return;
    std::shared_ptr<ViewController> keep = shared_from_this();
    // Take the record out before calling anyone: a callback that starts another change must find
    // no transition running, or finishTransitionNow() would finish this one a second time.
    Transition t = std::move(*m_transition);
    m_transition.reset();
    const bool onScreen = isViewLoaded() && isOnScreen();
    if (!completed) {
        // A cancelled interactive pop: the top screen stays.
        if (t.to && t.to->isViewLoaded()) {
            t.to->view()->setTransform(AffineTransform::identity());
            t.to->view()->removeFromSuperview();
        }
        if (t.from && t.from->isViewLoaded())
            t.from->view()->setTransform(AffineTransform::identity());
        // Only an interactive pop is cancelled, and it took just the top screen off the end of the
        // stack, so appending restores the order. The didMove call answers the willMove(nullptr)
        // sent in transition().
        for (const auto& c : t.removed) {
            m_stack.push_back(c);
            c->didMoveToParentViewController(this);
        }
        // transition() had begun showing t.to and hiding t.from. Both are first turned round and
        // then ended, so t.from finishes as appearing and t.to as disappearing.
        if (onScreen) {
            if (t.to)
                t.to->beginAppearanceTransition(false, true);
            if (t.from)
                t.from->beginAppearanceTransition(true, true);
            if (t.to)
                t.to->endAppearanceTransition();
            if (t.from)
                t.from->endAppearanceTransition();
        }
        updateTabBar();
        return;
    }
    if (t.from && t.from != t.to && t.from->isViewLoaded()) {
        t.from->view()->setTransform(AffineTransform::identity());
        t.from->view()->removeFromSuperview();
    }
    if (t.to && t.to->isViewLoaded())
        t.to->view()->setTransform(AffineTransform::identity());
    if (isViewLoaded())
        m_shown = t.to;
    if (onScreen && t.from != t.to) {
        if (t.from)
            t.from->endAppearanceTransition();
        if (t.to)
            t.to->endAppearanceTransition();
    }
    for (const auto& c : t.added)
        c->didMoveToParentViewController(this);
    for (const auto& c : t.removed)
        c->removeFromParentViewController();
    if (t.interactive)
        updateBar();
    for (const auto& c : t.removed)
        c->removeForGood();
    if (t.to && t.to != t.from) {
        if (auto d = delegate())
            d->navigationControllerDidShowViewController(*this, *t.to, t.animated);
    }
}

// Completes a running push or timed pop. Since a cancelled swipe puts its screen back into
// m_stack, callers must run this before they read the stack.
void NavigationController::finishTransitionNow()
{
    if (!m_transition)
        return;
    // An interactive pop interrupted by another change is cancelled.
    finishTransition(!m_transition->interactive);
}

// Puts a screen into the container at its resting place. It goes below the shown screen if that is
// asked for and the shown screen is really in this container; otherwise it goes directly below the
// bar, which so stays on top.
void NavigationController::installView(ViewController& controller, bool below)
{
    auto container = view();
    auto v = controller.view();
    v->setTransform(AffineTransform::identity());
    v->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    if (below && m_shown && m_shown->isViewLoaded() && m_shown->view()->superview() == container)
        container->insertSubviewBelow(v, m_shown->view().get());
    else
        container->insertSubviewBelow(v, m_bar.get());
    container->setNeedsLayout();
    // Place it now, so that a screen pushed without a layout pass in between starts
    // with its final frame.
    layoutChildViews();
}

double NavigationController::barBottom() const
{
    const auto& v = viewIfLoaded();
    if (!v || !m_bar)
        return 0;
    return v->safeAreaInsets().top + m_bar->contentHeight();
}

// Example with a top safe area of 47 and a 44 point bar: the bar is 91 high and sits at y 0, or at
// -91 when hidden. In a container 800 high, screens under a translucent bar get the full 800 and
// an extra top inset of 44; with an opaque bar they get y 91 to 800 and no extra inset.
void NavigationController::layoutChildViews()
{
    const auto& container = viewIfLoaded();
    if (!container || !m_bar)
        return;
    const Rect b = container->bounds();
    m_bar->setCompact(traitCollection().verticalSizeClass == UserInterfaceSizeClass::Compact);
    const double top = container->safeAreaInsets().top - container->additionalSafeAreaInsets().top;
    m_bar->setContentTop(std::max(0.0, top));
    const double barHeight = std::max(0.0, top) + m_bar->contentHeight();
    m_bar->setFrame(Rect(0, m_barHidden ? -barHeight : 0, b.width(), barHeight));
    const bool under = m_barHidden || m_bar->isTranslucent();
    const Rect content = under ? b : Rect(0, barHeight, b.width(), std::max(0.0, b.height() - barHeight));
    const EdgeInsets insets { (!m_barHidden && under) ? m_bar->contentHeight() : 0, 0, 0, 0 };
    for (const auto& sub : container->subviews()) {
        // Only views of direct child controllers are laid out here. A screen being popped remains
        // a child until finishTransition(), so it is still sized while it slides out.
        auto owner = sub->owningViewController();
        if (!owner || owner->parentViewController().get() != this)
            continue;
        // Bounds and centre rather than the frame: a sliding view carries a transform.
        if (sub->bounds().size != content.size)
            sub->setBounds(Rect({ 0, 0 }, content.size));
        sub->setCenter(content.center());
        sub->setAdditionalSafeAreaInsets(insets);
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == m_barHidden)
        return;
    m_barHidden = hidden;
    if (!isViewLoaded())
        return;
    auto container = view();
    // Unhide in both directions, so a bar that slides away is seen until the end. The done closure
    // reads m_barHidden when it runs: if the bar was shown again in the meantime, it stays
    // visible.
    m_bar->setHidden(false);
    auto apply = [this] { layoutChildViews(); };
    auto done = [weak = weak_from_this()](bool) {
        auto self = std::static_pointer_cast<NavigationController>(weak.lock());
        if (self && self->m_barHidden)
            self->m_bar->setHidden(true);
    };
    if (animated && container->window()) {
        ViewAnimation::animate(kTransitionDuration * 0.6, apply, done);
    } else {
        apply();
        done(true);
    }
}

void NavigationController::updateBar()
{
    if (!m_bar)
        return;
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (const auto& c : m_stack)
        items.push_back(c->navigationItem());
    m_bar->setItems(std::move(items));
}

void NavigationController::updateTabBar()
{
    if (auto tab = tabBarController())
        tab->updateTabBarVisibility();
}

bool NavigationController::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer != m_popGesture.get())
        return true;
    if (m_stack.size() < 2 || m_transition || !isViewLoaded())
        return false;
    const View* v = viewIfLoaded().get();
    const Point location = recognizer.locationInView(v);
    const Point translation = m_popGesture->translationInView(v);
    // Where the finger went down: at x 60 after moving 45, the touch began at 15. That point must
    // lie within kEdgeWidth, and the move must be more rightward than vertical, so a translation
    // of (20, -25) is refused.
    const double startX = location.x - translation.x;
    return startX <= kEdgeWidth && translation.x > std::abs(translation.y);
}

void NavigationController::handlePopGesture(GestureRecognizer& recognizer)
{
    const View* v = viewIfLoaded().get();
    if (!v)
        return;
    const double w = std::max(1.0, v->bounds().width());
    // A leftward drag counts as 0, so the top screen cannot be pulled past its resting place. The
    // width is at least 1 to keep tx / w defined.
    const double tx = std::clamp(m_popGesture->translationInView(v).x, 0.0, w);
    switch (recognizer.state()) {
    case GestureState::Began:
        finishTransitionNow();
        if (m_stack.size() < 2)
            return;
        transition({ m_stack.begin(), m_stack.end() - 1 }, false, true, true);
        // If the change could not animate, transition() has already finished and cleared the
        // record, hence the check. Began then falls through, so both screens take their place
        // under the finger at once.
        if (m_transition && m_transition->to && m_transition->from)
            viewIfLoaded()->insertSubviewBelow(m_transition->to->view(), m_transition->from->view().get());
        [[fallthrough]];
    case GestureState::Changed:
        if (m_transition && m_transition->interactive) {
            // At 100 of 400 points the top screen is at 100 and the lower one at -0.3 * 400 * 0.75
            // = -90; the lower one reaches 0 just as the top one is fully off.
            m_transition->from->view()->setTransform(AffineTransform::makeTranslation(tx, 0));
            m_transition->to->view()->setTransform(AffineTransform::makeTranslation(-kParallax * w * (1 - tx / w), 0));
        }
        return;
    case GestureState::Ended:
    case GestureState::Cancelled: {
        if (!m_transition || !m_transition->interactive)
            return;
        const double progress = tx / w;
        // A quarter of the way at 350 points per second completes the pop; at 200 it springs back.
        // A cancelled gesture springs back at any distance or speed.
        const bool complete = recognizer.state() == GestureState::Ended
            && (progress >= kCompletionProgress || m_popGesture->velocityInView(v).x > kCompletionVelocity);
        auto from = m_transition->from;
        auto to = m_transition->to;
        const uint64_t serial = m_transitionSerial;
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The time follows the distance left: from progress 0.25, completing takes 0.75 of the
        // normal duration and springing back 0.25, with kShortestRemainder as the lower limit.
        const double remaining = complete ? 1 - progress : progress;
        ViewAnimation::animate(
            std::max(kShortestRemainder, kTransitionDuration * remaining),
            [&] {
                from->view()->setTransform(AffineTransform::makeTranslation(complete ? w : 0, 0));
                to->view()->setTransform(AffineTransform::makeTranslation(complete ? 0 : -kParallax * w, 0));
            },
            [weak, serial, complete](bool) {
                auto self = std::static_pointer_cast<NavigationController>(weak.lock());
                if (!self || !self->m_transition || self->m_transitionSerial != serial)
                    return;
                self->finishTransition(complete);
            });
        return;
    }
    default:
        return;
    }
}

} // namespace tov
