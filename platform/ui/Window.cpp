#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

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
    if (m_rootViewController == controller)
        return;
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->removeFromSuperview();
    m_rootViewController = std::move(controller);
    if (!m_rootViewController)
        return;
    std::shared_ptr<View> view = m_rootViewController->view();
    view->setFrame(bounds());
    view->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    m_rootViewController->viewWillAppear(false);
    addSubview(view);
    m_rootViewController->viewDidAppear(false);
}

void Window::makeKeyAndVisible()
{
    Application::shared().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    setHidden(false);
    scheduleUpdate();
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
    m_traits = traits;
    setNeedsDisplay();
}

void Window::setFirstResponder(const std::shared_ptr<View>& view)
{
    m_firstResponder = view;
}

void Window::sendEvent(const Event& event)
{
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
        self->m_updateScheduled = false;
        self->updateIfNeeded();
    });
}

void Window::render(cairo_t* cr)
{
    updateIfNeeded();
    LayerRenderer::render(cr, *layer());
}

} // namespace tov
