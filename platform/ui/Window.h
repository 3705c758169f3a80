#pragma once

// The root of a screen's view tree: holds the root view controller's view, the
// safe-area insets and traits the host gives it, the first responder for typed text,
// and the gesture arbiter that turns touch events into recogniser and view calls.
// Layout and redraw requests are gathered into one update per turn of the main loop.
// A change of its size (a resize or a turn of its scene) goes to the root controller
// as a size transition first; a change of traits reaches every controller whose own
// traits changed. Main thread only; the application (or the app delegate) holds the
// key window; a window points to its scene weakly.

#include "platform/ui/GestureArbiter.h"
#include "platform/ui/TraitCollection.h"
#include "platform/ui/View.h"

#include <cairo.h>
#include <memory>

namespace tov {

class Event;
class ViewController;
class WindowScene;

class Window : public View {
public:
    // A window covering the main screen.
    static std::shared_ptr<Window> create();
    static std::shared_ptr<Window> create(const Rect& frame);
    ~Window() override;
    std::string className() const override { return "Window"; }

    const std::shared_ptr<ViewController>& rootViewController() const { return m_rootViewController; }
    // The controller's view fills the window (and follows its size). The controller
    // appears; a controller it replaces disappears and is removed for good.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Makes this the application's key window and shows it; a window without a scene
    // joins the application's first connected scene (connected now if there is none).
    void makeKeyAndVisible();
    // Takes the window's screens down for good, as the system does when the app ends:
    // what the root presents is dismissed without animation (each screen hears it
    // disappear, the root reappear), then the root controller is removed (every screen
    // hears didRemoveForGood), and the window is no longer the application's key
    // window. The services the screens use are all still there while this runs.
    void close();
    bool isKeyWindow() const;
    std::shared_ptr<WindowScene> windowScene() const { return m_scene.lock(); }
    void setWindowScene(const std::shared_ptr<WindowScene>& scene);

    // A new frame: controllers hear viewWillTransitionToSize first, then the frame
    // changes (inside an animation block of the duration, with the coordinator's
    // alongside animations), then the coordinator's completions run.
    void transitionToFrame(const Rect& frame, double duration);
    // Without animation, through transitionToFrame when the size changes.
    void setFrame(const Rect& frame) override;

    EdgeInsets windowSafeAreaInsets() const { return m_safeAreaInsets; }
    void setSafeAreaInsets(EdgeInsets insets);
    // The host's traits with unspecified size classes resolved from the idiom and size.
    TraitCollection traitCollection() const { return resolvedTraits(m_traits, bounds().size); }
    void setTraitCollection(const TraitCollection& traits);
    // Phones are compact wide and, in landscape, compact high; tablets are regular.
    static TraitCollection resolvedTraits(TraitCollection traits, Size size);

    std::shared_ptr<View> firstResponder() const { return m_firstResponder.lock(); }
    void setFirstResponder(const std::shared_ptr<View>& view);

    // Touches: the host (or the test driver) updates its Touch objects and sends them.
    void sendEvent(const Event& event);
    GestureArbiter& gestureArbiter() { return m_arbiter; }

    // Runs pending layout now (the main loop runs it anyway at the end of the turn).
    void updateIfNeeded();
    void scheduleUpdate();
    // Lays out and draws the window's tree into the context (user space in points),
    // through the layers' kept drawings (LayerCompositor::render).
    void render(cairo_t* cr);

protected:
    friend class View;
    Window();

private:
    // Runs the change, then tells every controller whose traits changed.
    void changeTraits(const std::function<void()>& change);

    std::shared_ptr<ViewController> m_rootViewController;
    std::weak_ptr<WindowScene> m_scene;
    EdgeInsets m_safeAreaInsets;
    TraitCollection m_traits;
    std::weak_ptr<View> m_firstResponder;
    GestureArbiter m_arbiter;
    bool m_updateScheduled { false };
};

} // namespace tov
