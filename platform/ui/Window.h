#pragma once

// The root of a screen's view tree: holds the root view controller's view, the
// safe-area insets and traits the host gives it, the first responder for typed text,
// and the gesture arbiter that turns touch events into recogniser and view calls.
// Layout and redraw requests are gathered into one update per turn of the main loop.
// Main thread only; the application (or the app delegate) holds the key window.

#include "platform/ui/GestureArbiter.h"
#include "platform/ui/TraitCollection.h"
#include "platform/ui/View.h"

#include <cairo.h>
#include <memory>

namespace tov {

class Event;
class ViewController;

class Window : public View {
public:
    // A window covering the main screen.
    static std::shared_ptr<Window> create();
    static std::shared_ptr<Window> create(const Rect& frame);
    ~Window() override;
    std::string className() const override { return "Window"; }

    const std::shared_ptr<ViewController>& rootViewController() const { return m_rootViewController; }
    // The controller's view fills the window (and follows its size).
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Makes this the application's key window and shows it.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    EdgeInsets windowSafeAreaInsets() const { return m_safeAreaInsets; }
    void setSafeAreaInsets(EdgeInsets insets);
    const TraitCollection& traitCollection() const { return m_traits; }
    void setTraitCollection(const TraitCollection& traits);

    std::shared_ptr<View> firstResponder() const { return m_firstResponder.lock(); }
    void setFirstResponder(const std::shared_ptr<View>& view);

    // Touches: the host (or the test driver) updates its Touch objects and sends them.
    void sendEvent(const Event& event);
    GestureArbiter& gestureArbiter() { return m_arbiter; }

    // Runs pending layout now (the main loop runs it anyway at the end of the turn).
    void updateIfNeeded();
    void scheduleUpdate();
    // Lays out and draws the window's tree into the context (user space in points).
    void render(cairo_t* cr);

protected:
    friend class View;
    Window();

private:
    std::shared_ptr<ViewController> m_rootViewController;
    EdgeInsets m_safeAreaInsets;
    TraitCollection m_traits;
    std::weak_ptr<View> m_firstResponder;
    GestureArbiter m_arbiter;
    bool m_updateScheduled { false };
};

} // namespace tov
