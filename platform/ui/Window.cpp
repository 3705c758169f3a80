/*
 * Carries a window through its life: made with the main screen's bounds, insets and traits, then
 * given a root controller, tied to a scene, resized, drawn and closed. Frame changes that go
 * through transitionToFrame and direct trait changes both run inside changeTraits, which compares
 * the traits of the controllers in the root's tree before and after. Scheduled layout is gathered
 * into one posted task guarded by a flag, while render and transitions lay out at once. Several
 * methods take a shared pointer to the window itself, so it must already be owned by one when they
 * are called.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayerCompositor.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowScene.h"

#include <map>

namespace tov {

std::shared_ptr<Window> Window::create()
{
    auto window = create(Screen::main().bounds());
    window->setSafeAreaInsets(Screen::main().safeAreaInsets());
    window->setTraitCollection(Screen::main().traits());
    return window;
}

std::shared_ptr<Window> Window::create(const Rect& frame)
{
    return make<Window>(frame);
}

Window::Window()
    : m_arbiter(*this)
{
    setBackgroundColor(Color::black());
}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    TOV_ASSERT_MAIN_THREAD("Window::setRootViewController");
    if (m_rootViewController == controller)
        return;
    // The old root is moved into a local so that it lives through its disappearance callbacks,
    // while the member already names the new root for any code those callbacks run.
    std::shared_ptr<ViewController> old = std::move(m_rootViewController);
    m_rootViewController = std::move(controller);
    if (old) {
        old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->view()->removeFromSuperview();
        old->endAppearanceTransition();
    }
    if (m_rootViewController) {
        std::shared_ptr<View> view = m_rootViewController->view();
        view->setFrame(bounds());
        view->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
        m_rootViewController->beginAppearanceTransition(true, false);
        // Index 0 puts the root's view beneath subviews the window already has. The insertion sits
        // between the begin and end calls, so the controller's appearance brackets the moment its
        // view joins the tree.
        insertSubview(view, 0);
        m_rootViewController->endAppearanceTransition();
    }
    // Final removal comes last, once the new root has appeared. With a null controller this whole
    // method simply takes the old root down.
    if (old)
        old->removeForGood();
}

void Window::close()
{
    TOV_ASSERT_MAIN_THREAD("Window::close");
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    if (auto root = m_rootViewController) {
        // A transition under way ends first, so that the dismissal below is not refused.
        if (auto presented = root->presentedViewController(); presented && presented->presentationController()->isActive())
            presented->presentationController()->finishTransitionNow();
        if (root->presentedViewController())
            root->dismissViewController(false);
    }
    // The root goes only after its presented screens were dismissed, so they still have a
    // presenter to return to.
    setRootViewController(nullptr);
    // Another window may have become key in the meantime, and its status is left alone.
    if (Application::shared().keyWindow() == self)
        Application::shared().setKeyWindow(nullptr);
}

void Window::makeKeyAndVisible()
{
    TOV_ASSERT_MAIN_THREAD("Window::makeKeyAndVisible");
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    Application::shared().setKeyWindow(self);
    if (!windowScene()) {
        auto& app = Application::shared();
        if (app.connectedScenes().empty())
            app.connectScene(WindowScene::create());
        setWindowScene(app.connectedScenes().front());
    }
    setHidden(false);
    scheduleUpdate();
}

void Window::setWindowScene(const std::shared_ptr<WindowScene>& scene)
{
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    // Leaving the old scene first keeps the window in one scene's list at a time. Setting the same
    // scene again moves the window to the end of that list.
    if (auto old = m_scene.lock())
        old->removeWindow(this);
    m_scene = scene;
    if (scene) {
        scene->addWindow(self);
        Application::shared().addWindow(self);
    }
}

TraitCollection Window::resolvedTraits(TraitCollection traits, Size size)
{
    const bool pad = traits.idiom == UserInterfaceIdiom::Pad;
    if (traits.horizontalSizeClass == UserInterfaceSizeClass::Unspecified)
        traits.horizontalSizeClass = pad ? UserInterfaceSizeClass::Regular : UserInterfaceSizeClass::Compact;
    if (traits.verticalSizeClass == UserInterfaceSizeClass::Unspecified) {
        // A 390 by 844 phone gets Regular height, and turned to 844 by 390 it gets Compact. A
        // square size counts as Regular because the comparison is strict. Classes the host did
        // specify pass through unchanged.
        traits.verticalSizeClass = (!pad && size.width > size.height) ? UserInterfaceSizeClass::Compact
                                                                      : UserInterfaceSizeClass::Regular;
    }
    return traits;
}

void Window::changeTraits(const std::function<void()>& change)
{
    // The tree is walked from this same root both times. A controller that joins it during the
    // change has no earlier entry and is not notified.
    std::shared_ptr<ViewController> root = m_rootViewController;
    std::map<ViewController*, TraitCollection> before;
    if (root)
        root->forEachInTree([&](ViewController& c) { before[&c] = c.traitCollection(); });
    change();
    if (!root)
        return;
    root->forEachInTree([&](ViewController& c) {
        auto it = before.find(&c);
        if (it != before.end() && it->second != c.traitCollection())
            c.traitCollectionDidChange(it->second);
    });
}

void Window::setFrame(const Rect& frame)
{
    // Only a new size with a root in place needs a transition; a plain move goes straight to the
    // view. transitionToFrame calls View::setFrame by its qualified name, since this override
    // would send it back here.
    if (frame.size != bounds().size && m_rootViewController) {
        transitionToFrame(frame, 0);
        return;
    }
    View::setFrame(frame);
}

void Window::transitionToFrame(const Rect& frame, double duration)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto coordinator = TransitionCoordinator::create(duration);
    if (m_rootViewController && frame.size != bounds().size)
        m_rootViewController->viewWillTransitionToSize(frame.size, *coordinator);
    changeTraits([&] {
        auto apply = [&] {
            View::setFrame(frame);
            // Layout runs inside the block, so the frames it sets belong to the same animation as
            // the window's own.
            updateIfNeeded();
            coordinator->runAnimations();
        };
        if (duration > 0)
            ViewAnimation::animate(duration, apply, [coordinator](bool) { coordinator->complete(); });
        else
            apply();
    });
    // Without animation the completions run here, after controllers have heard of changed traits.
    // With a duration, the animation's completion handler does it instead.
    if (duration <= 0)
        coordinator->complete();
}

bool Window::isKeyWindow() const
{
    return Application::shared().keyWindow().get() == this;
}

void Window::setSafeAreaInsets(EdgeInsets insets)
{
    if (insets == m_safeAreaInsets)
        return;
    m_safeAreaInsets = insets;
    // Every view's safe area may have changed.
    std::function<void(View&)> mark = [&](View& v) {
        v.setNeedsLayout();
        for (const auto& sub : v.subviews())
            mark(*sub);
    };
    mark(*this);
}

void Window::setTraitCollection(const TraitCollection& traits)
{
    changeTraits([&] { m_traits = traits; });
    // Content reads the style's colours while it is drawn.
    Layer::setNeedsDisplayEverywhere();
}

void Window::setFirstResponder(const std::shared_ptr<View>& view)
{
    std::shared_ptr<View> old = m_firstResponder.lock();
    if (old == view)
        return;
    m_firstResponder = view;
    if (old)
        old->didResignFirstResponder();
    // Resigning may itself have moved the focus. If the old view's callback chose a third view,
    // that nested call has already notified it, and this view must not be told it gained the
    // focus.
    if (view && m_firstResponder.lock() == view)
        view->didBecomeFirstResponder();
}

void Window::sendEvent(const Event& event)
{
    // A handler may drop the last outside reference to the window, for example by closing it, so
    // this one holds it until dispatch returns.
    std::shared_ptr<View> keep = shared_from_this();
    m_arbiter.sendEvent(event);
}

void Window::updateIfNeeded()
{
    layoutIfNeeded();
}

void Window::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<Window>(weak.lock());
        if (!self)
            return;
        // Cleared before layout, so that a request made during layout posts another update instead
        // of being swallowed by the flag.
        self->m_updateScheduled = false;
        self->updateIfNeeded();
    });
}

void Window::render(cairo_t* cr)
{
    updateIfNeeded();
    LayerCompositor::render(cr, *layer());
}

} // namespace tov
