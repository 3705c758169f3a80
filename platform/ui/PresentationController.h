#pragma once

// Shows one presented screen over its presenter: a container view over the whole
// window (above everything shown before), the presented view in it at the frame its
// style gives (full screen; a card sheet with the presenter dimmed behind; a
// centred form sheet on a tablet; over the presenter, transparent, for the custom
// and over-full-screen styles), slid up or faded in over kTransitionDuration. A
// full-screen presentation takes the presenter's view out of the window once it
// has appeared (the presenter disappears); the others leave it (the presenter
// neither disappears nor reappears). Dismissal runs the same steps backwards for a
// whole presented chain, then removes every screen of the chain for good.
// Main thread only; the presented screen holds its presentation controller, which
// points to both screens weakly. The delegate is held weakly.

#include "platform/ui/TraitCollection.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace tov {

class PresentationController;
class Window;

// Every method is optional. adaptivePresentationStyle answers Automatic to leave the
// platform's adaptation alone and None to keep the style asked for. The delegate
// hears about dismissals the user starts (a tap outside a popover or sheet); it may
// present or dismiss from didDismiss, which runs once the screen has gone.
class PresentationControllerDelegate {
public:
    virtual ~PresentationControllerDelegate() = default;
    virtual ModalPresentationStyle adaptivePresentationStyleForPresentationController(PresentationController&,
        const TraitCollection&)
    {
        return ModalPresentationStyle::Automatic;
    }
    virtual bool presentationControllerShouldDismiss(PresentationController&) { return true; }
    virtual void presentationControllerWillDismiss(PresentationController&) { }
    virtual void presentationControllerDidDismiss(PresentationController&) { }
};

class PresentationController : public std::enable_shared_from_this<PresentationController> {
public:
    using Completion = std::function<void()>;

    static std::shared_ptr<PresentationController> create(const std::shared_ptr<ViewController>& presented);
    virtual ~PresentationController();

    static constexpr double kTransitionDuration = 0.35;
    // The dim behind sheets and form sheets.
    static constexpr double kDimmingAlpha = 0.4;

    std::shared_ptr<ViewController> presentedViewController() const { return m_presented.lock(); }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }
    // The style in force: the one asked for, adapted to the window's traits.
    ModalPresentationStyle presentationStyle() const { return m_style; }
    // The style it presents in: while a presentation is under way, the style in force;
    // before, the one the window's traits give now (so a screen that builds its view by
    // its shape knows the shape before it is shown).
    ModalPresentationStyle adaptivePresentationStyle();
    const std::shared_ptr<View>& containerView() const { return m_container; }

    void setDelegate(std::weak_ptr<PresentationControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<PresentationControllerDelegate> delegate() const { return m_delegate.lock(); }

    // Where the presented view goes in a container with these bounds.
    virtual Rect frameOfPresentedView(const Rect& containerBounds) const;

    bool isActive() const { return m_phase != Phase::Idle; }
    bool isPresenting() const { return m_phase == Phase::Presenting; }
    bool isDismissing() const { return m_phase == Phase::Dismissing; }
    // Ends a running transition at once, as if its animation had finished.
    void finishTransitionNow();

    // Called by the view controller: presents the screen from the presenter.
    void present(const std::shared_ptr<ViewController>& presenter, Window& window, bool animated,
        Completion completion);
    // Dismisses everything the presenter presents, from the top of the chain down.
    static void dismissChain(ViewController& presenter, bool animated, Completion completion);

protected:
    explicit PresentationController(const std::shared_ptr<ViewController>& presented);

    // The style for these traits (the asked one, or its adaptation).
    virtual ModalPresentationStyle resolveStyle(const TraitCollection& traits);
    // Builds what surrounds the presented view (dim, popover chrome) in the container
    // and puts the presented view in place.
    virtual void installPresentedView(View& container, const std::shared_ptr<View>& presentedView);
    // Lays the presented view (and chrome) out again for the container's bounds.
    virtual void layoutInContainer();
    // The view that moves or fades in and out (the presented view or its chrome).
    virtual std::shared_ptr<View> transitionView() const;
    // A tap on the dim outside the presented view.
    void dimmingViewTapped();
    // Puts a dim of the colour over the whole container, taps on it ending the
    // presentation as dimmingViewTapped says.
    void addDimmingView(View& container, const Color& color);
    std::shared_ptr<Window> window() const;
    EdgeInsets windowSafeArea() const;
    TraitCollection windowTraits() const;
    const std::shared_ptr<View>& dimmingView() const { return m_dimming; }

    ModalPresentationStyle m_style { ModalPresentationStyle::FullScreen };

private:
    enum class Phase { Idle,
        Presenting,
        Presented,
        Dismissing };
    bool removesPresentersView() const { return m_style == ModalPresentationStyle::FullScreen; }
    bool dims() const;
    void finishPresenting(Completion completion);
    void animateIn(bool animated, Completion done);
    void animateOut(bool animated, Completion done);
    void tearDown();

    std::weak_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    std::weak_ptr<PresentationControllerDelegate> m_delegate;
    std::weak_ptr<View> m_window;
    std::shared_ptr<View> m_container;
    std::shared_ptr<View> m_dimming;
    // The presenter's view (or its container), out of the window while a full-screen
    // screen covers it.
    std::shared_ptr<View> m_coveredView;
    Phase m_phase { Phase::Idle };
    std::function<void()> m_finish;
    uint64_t m_frameObserver { 0 };
};

} // namespace tov
