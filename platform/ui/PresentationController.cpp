/*
 * Takes one presentation through the phases Idle, Presenting, Presented and Dismissing, then back
 * to Idle. present links the two screens, fills a container in the window and animates it in;
 * dismissChain animates the topmost screen out and tears down the whole chain. The work due when a
 * transition ends waits in m_finish, which finishTransitionNow runs once, whether the animation
 * ended or was cut short. Frames, dim and appearance calls all follow from m_style, so present
 * settles it before it fills the container.
 */
#include "platform/ui/PresentationController.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace tov {

namespace {

// A card sheet on a phone leaves this much of the presenter showing under the
// status bar; its top corners are rounded.
constexpr double kSheetTopGap = 10;
constexpr double kSheetCornerRadius = 10;
// Sheets on a tablet.
constexpr Size kFormSheetSize { 540, 620 };
constexpr double kPageSheetWidth = 704;
constexpr double kPageSheetTopGap = 20;

}

std::shared_ptr<PresentationController> PresentationController::create(const std::shared_ptr<ViewController>& presented)
{
    return std::shared_ptr<PresentationController>(new PresentationController(presented));
}

PresentationController::PresentationController(const std::shared_ptr<ViewController>& presented)
    : m_presented(presented)
{
}

// The window holds the container as a subview too, so the container can outlive this object; the
// observer comes off here unless tearDown has already removed it.
PresentationController::~PresentationController()
{
    if (m_container && m_frameObserver)
        m_container->removeFrameObserver(m_frameObserver);
}

std::shared_ptr<Window> PresentationController::window() const
{
    // The downcast holds because present, the one writer of m_window, stores a Window. The result
    // is null before the first present and once the window has gone.
    return std::static_pointer_cast<Window>(m_window.lock());
}

EdgeInsets PresentationController::windowSafeArea() const
{
    auto w = window();
    return w ? w->windowSafeAreaInsets() : Screen::main().safeAreaInsets();
}

// Before present there is no window, so the traits are worked out from the main screen at its full
// size. That lets adaptivePresentationStyle answer early.
TraitCollection PresentationController::windowTraits() const
{
    auto w = window();
    if (w)
        return w->traitCollection();
    return Window::resolvedTraits(Screen::main().traits(), Screen::main().bounds().size);
}

ModalPresentationStyle PresentationController::adaptivePresentationStyle()
{
    return isActive() ? m_style : resolveStyle(windowTraits());
}

// Automatic and None name no concrete shape, so both become a page sheet; if the presented screen
// has gone, the answer is full screen. The traits go unused here because frameOfPresentedView
// tells compact from regular width itself.
ModalPresentationStyle PresentationController::resolveStyle(const TraitCollection&)
{
    auto presented = m_presented.lock();
    ModalPresentationStyle style = presented ? presented->modalPresentationStyle : ModalPresentationStyle::FullScreen;
    if (style == ModalPresentationStyle::Automatic || style == ModalPresentationStyle::None)
        style = ModalPresentationStyle::PageSheet;
    return style;
}

bool PresentationController::dims() const
{
    return m_style == ModalPresentationStyle::PageSheet || m_style == ModalPresentationStyle::FormSheet;
}

Rect PresentationController::frameOfPresentedView(const Rect& bounds) const
{
    const EdgeInsets safe = windowSafeArea();
    const bool regular = windowTraits().horizontalSizeClass == UserInterfaceSizeClass::Regular;
    switch (m_style) {
    case ModalPresentationStyle::PageSheet:
    case ModalPresentationStyle::FormSheet: {
        if (!regular) {
            // In a 390 by 844 container with a top inset of 47, top is 57 and the sheet is 787
            // high, down to the bottom edge. A container shorter than top gives height 0, not a
            // negative one.
            const double top = safe.top + kSheetTopGap;
            return Rect(bounds.minX(), bounds.minY() + top, bounds.width(), std::max(0.0, bounds.height() - top));
        }
        if (m_style == ModalPresentationStyle::FormSheet) {
            // In bounds of 1024 by 1366 the form sheet keeps its 540 by 620 and lands at (242,
            // 373). The insets limit its height but do not shift its centre.
            const double w = std::min(kFormSheetSize.width, bounds.width());
            const double h = std::min(kFormSheetSize.height, bounds.height() - safe.top - safe.bottom);
            return Rect(bounds.midX() - w / 2, bounds.midY() - h / 2, w, h);
        }
        // The same bounds with a top inset of 24 give a sheet at x 160, y 44, 704 wide and 1322
        // high.
        const double w = std::min(kPageSheetWidth, bounds.width());
        const double top = safe.top + kPageSheetTopGap;
        return Rect(bounds.midX() - w / 2, bounds.minY() + top, w, std::max(0.0, bounds.height() - top));
    }
    default:
        return bounds;
    }
}

void PresentationController::installPresentedView(View& container, const std::shared_ptr<View>& presentedView)
{
    if (dims()) {
        // The dim goes in before the presented view, so it lies beneath it and gets the taps that
        // miss the view.
        addDimmingView(container, Color::black().withAlphaComponent(kDimmingAlpha));
        presentedView->layer()->setCornerRadius(kSheetCornerRadius);
        presentedView->layer()->setMaskedCorners(RectCornerTopLeft | RectCornerTopRight);
        presentedView->setClipsToBounds(true);
    }
    // The transform is cleared first, because a frame set under a leftover transform would not
    // give the intended bounds and centre.
    presentedView->setTransform(AffineTransform::identity());
    presentedView->setFrame(frameOfPresentedView(container.bounds()));
    container.addSubview(presentedView);
}

void PresentationController::addDimmingView(View& container, const Color& color)
{
    m_dimming = View::create(container.bounds());
    m_dimming->setBackgroundColor(color);
    // The controller owns the dim, which holds the recognizer and its closure; a strong capture
    // would close that circle and keep the controller alive.
    std::weak_ptr<PresentationController> weak = weak_from_this();
    m_dimming->addGestureRecognizer(TapGestureRecognizer::create([weak](GestureRecognizer&) {
        if (auto self = weak.lock())
            self->dimmingViewTapped();
    }));
    container.addSubview(m_dimming);
}

// Also runs from the container's frame observer, so the dim and the presented view follow a window
// that changes size. A view that is not loaded is skipped, so layout does not force it to load.
void PresentationController::layoutInContainer()
{
    if (!m_container)
        return;
    if (m_dimming)
        m_dimming->setFrame(m_container->bounds());
    if (auto presented = m_presented.lock(); presented && presented->isViewLoaded()) {
        auto v = presented->view();
        // Bounds and centre: the view may carry a transition transform.
        const Rect f = frameOfPresentedView(m_container->bounds());
        v->setBounds(Rect({ 0, 0 }, f.size));
        v->setCenter(f.center());
    }
}

std::shared_ptr<View> PresentationController::transitionView() const
{
    auto presented = m_presented.lock();
    return presented ? presented->view() : nullptr;
}

void PresentationController::present(const std::shared_ptr<ViewController>& presenter, Window& window, bool animated,
    Completion completion)
{
    std::shared_ptr<PresentationController> keep = shared_from_this();
    auto presented = m_presented.lock();
    m_presenting = presenter;
    m_window = window.weak_from_this();
    presenter->m_presented = presented;
    presented->m_presenting = presenter;
    // Resolved after m_window is set, since the window's traits are passed in, and before
    // installPresentedView, which reads m_style.
    m_style = resolveStyle(windowTraits());

    m_container = View::create(window.bounds());
    // The container follows the window's size, and the observer added below turns each change of
    // its frame into a new layout.
    m_container->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    window.addSubview(m_container);
    installPresentedView(*m_container, presented->view());
    std::weak_ptr<PresentationController> weak = weak_from_this();
    m_frameObserver = m_container->addFrameObserver([weak](View&) {
        if (auto self = weak.lock())
            self->layoutInContainer();
    });

    m_phase = Phase::Presenting;
    // The begin calls here are matched by end calls in finishPresenting under the same
    // removesPresentersView test, so m_style must not change in between.
    if (removesPresentersView())
        presenter->beginAppearanceTransition(false, animated);
    presented->beginAppearanceTransition(true, animated);
    // Set before animateIn, which calls back at once when nothing is animated; finishTransitionNow
    // would otherwise find nothing to run and the phase would stay Presenting.
    m_finish = [weak, completion = std::move(completion)] {
        if (auto self = weak.lock())
            self->finishPresenting(completion);
    };
    animateIn(animated, [weak] {
        if (auto self = weak.lock())
            self->finishTransitionNow();
    });
}

void PresentationController::finishTransitionNow()
{
    if (!m_finish)
        return;
    // Moved out and cleared before the call, so the animation's own late callback, or a call made
    // from within finish, does not run it again.
    auto finish = std::move(m_finish);
    m_finish = nullptr;
    finish();
}

void PresentationController::finishPresenting(Completion completion)
{
    std::shared_ptr<PresentationController> keep = shared_from_this();
    m_phase = Phase::Presented;
    auto presenter = m_presenting.lock();
    auto presented = m_presented.lock();
    // A transition that was cut short may not have reached its last frame, so the end state is set
    // outright.
    if (auto v = transitionView()) {
        v->setTransform(AffineTransform::identity());
        v->setAlpha(1);
    }
    if (m_dimming)
        m_dimming->setAlpha(1);
    auto w = window();
    if (removesPresentersView() && presenter && presenter->isViewLoaded() && w) {
        std::shared_ptr<View> v = presenter->view();
        // Climbs to the window's direct child that contains the presenter's view. For a presenter
        // that was itself presented this is its whole container, dim included. m_coveredView keeps
        // the detached view alive for dismissChain to put back.
        while (v->superview() && v->superview() != w)
            v = v->superview();
        if (v->superview() == w) {
            m_coveredView = v;
            v->removeFromSuperview();
        }
    }
    if (removesPresentersView() && presenter)
        presenter->endAppearanceTransition();
    if (presented)
        presented->endAppearanceTransition();
    if (completion)
        completion();
}

void PresentationController::animateIn(bool animated, Completion done)
{
    auto v = transitionView();
    if (!animated || !v || !m_container) {
        done();
        return;
    }
    auto presented = m_presented.lock();
    const bool slide = presented && presented->modalTransitionStyle == ModalTransitionStyle::CoverVertical
        && m_style != ModalPresentationStyle::Popover;
    // Shifts the view down until its top meets the container's bottom edge: with a height of 844
    // and a top at 57, the shift is 787.
    if (slide)
        v->setTransform(AffineTransform::makeTranslation(0, m_container->bounds().height() - v->frame().minY()));
    else
        v->setAlpha(0);
    if (m_dimming)
        m_dimming->setAlpha(0);
    ViewAnimation::animate(
        kTransitionDuration, 0, TimingCurve::easeInOut(),
        [&] {
            v->setTransform(AffineTransform::identity());
            v->setAlpha(1);
            if (m_dimming)
                m_dimming->setAlpha(1);
        },
        [done](bool) { done(); });
}

void PresentationController::animateOut(bool animated, Completion done)
{
    auto v = transitionView();
    if (!animated || !v || !m_container) {
        done();
        return;
    }
    auto presented = m_presented.lock();
    const bool slide = presented && presented->modalTransitionStyle == ModalTransitionStyle::CoverVertical
        && m_style != ModalPresentationStyle::Popover;
    // Measured before the block changes the transform, because frame() moves with it.
    const double drop = m_container->bounds().height() - v->frame().minY();
    ViewAnimation::animate(
        kTransitionDuration, 0, TimingCurve::easeInOut(),
        [&] {
            if (slide)
                v->setTransform(AffineTransform::makeTranslation(0, drop));
            else
                v->setAlpha(0);
            if (m_dimming)
                m_dimming->setAlpha(0);
        },
        [done](bool) { done(); });
}

// Runs for every screen of a dismissed chain, including those whose container dismissChain has
// already taken out of the window. Transform and alpha go back to neutral so the slide or fade
// does not stay on the view.
void PresentationController::tearDown()
{
    if (auto presented = m_presented.lock(); presented && presented->isViewLoaded()) {
        auto v = presented->view();
        v->removeFromSuperview();
        v->setTransform(AffineTransform::identity());
        v->setAlpha(1);
    }
    if (m_container) {
        if (m_frameObserver)
            m_container->removeFrameObserver(m_frameObserver);
        m_frameObserver = 0;
        m_container->removeFromSuperview();
    }
    m_container.reset();
    m_dimming.reset();
    m_coveredView.reset();
    m_phase = Phase::Idle;
}

void PresentationController::dimmingViewTapped()
{
    auto presented = m_presented.lock();
    auto presenter = m_presenting.lock();
    // A tap during a transition, or on a screen with modalInPresentation set, is ignored before
    // the delegate is asked.
    if (!presented || !presenter || m_phase != Phase::Presented || presented->modalInPresentation)
        return;
    std::shared_ptr<PresentationController> keep = shared_from_this();
    auto d = delegate();
    if (d && !d->presentationControllerShouldDismiss(*this))
        return;
    if (d)
        d->presentationControllerWillDismiss(*this);
    // The closure holds the controller and the screen because dismissChain drops the links that
    // kept them. The delegate is fetched again, as it is held weakly and may have gone meanwhile.
    presenter->dismissViewController(true, [keep, presented] {
        presented->didDismissByTapOutside();
        if (auto delegate = keep->delegate())
            delegate->presentationControllerDidDismiss(*keep);
    });
}

void PresentationController::dismissChain(ViewController& presenter, bool animated, Completion completion)
{
    std::shared_ptr<ViewController> keepPresenter = presenter.shared_from_this();
    std::vector<std::shared_ptr<ViewController>> chain;
    // If A presents B and B presents C, dismissing from A collects B, then C: front is the
    // presentation A started and back is the one seen on top.
    for (auto p = presenter.m_presented; p; p = p->m_presented)
        chain.push_back(p);
    if (chain.empty() || !chain.front()->m_presentation || chain.front()->m_presentation->isDismissing())
        return;
    std::vector<std::shared_ptr<PresentationController>> presentations;
    // Running transitions must end first: finishPresenting sets the phase to Presented, and it
    // fills the m_coveredView read below. The copied pointers keep the controllers alive through
    // the completions this sets off.
    for (const auto& c : chain) {
        presentations.push_back(c->m_presentation);
        c->m_presentation->finishTransitionNow();
    }
    for (const auto& p : presentations)
        p->m_phase = Phase::Dismissing;

    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    auto bottom = presentations.front();
    std::shared_ptr<View> covered = bottom->m_coveredView;
    auto w = bottom->window();
    // The covered view returns to the window before the animation starts, so it is there as the
    // top screen leaves.
    if (covered && w)
        w->insertSubviewBelow(covered, bottom->m_container.get());
    if (covered)
        presenter.beginAppearanceTransition(true, animated);
    // Only the top of the chain is seen to leave; what is under it goes at once.
    for (size_t i = 0; i + 1 < presentations.size(); ++i) {
        if (presentations[i]->m_container)
            presentations[i]->m_container->removeFromSuperview();
    }
    auto top = presentations.back();
    // The whole chain finishes through the bottom controller, so this is set before animateOut,
    // which may call back at once. The captured vectors keep screens and controllers alive while
    // their links are cut.
    bottom->m_finish = [keepPresenter, chain, presentations, covered, completion] {
        for (const auto& p : presentations)
            p->tearDown();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (*it)->endAppearanceTransition();
        if (covered)
            keepPresenter->endAppearanceTransition();
        // Parents before children, the lower screen before what it presented.
        for (const auto& c : chain)
            c->removeForGood();
        keepPresenter->m_presented.reset();
        for (const auto& c : chain) {
            c->m_presenting.reset();
            c->m_presented.reset();
            c->m_presentation.reset();
        }
        // Runs last, when the presenter no longer points to the chain, so it can present another
        // screen.
        if (completion)
            completion();
    };
    std::weak_ptr<PresentationController> weakBottom = bottom;
    top->animateOut(animated, [weakBottom] {
        if (auto b = weakBottom.lock())
            b->finishTransitionNow();
    });
}

} // namespace tov
