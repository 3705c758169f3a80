#pragma once

// Drives a window the way a user would, for the project's tests: finds views by
// accessibility identifier, label or visible text; taps, double taps, long presses,
// drags, pinches and types; fires the application's life-cycle events; runs the main
// loop on its virtual clock (touch sequences advance it in small steps, so timers
// and animations run between the touches); renders screenshots and dumps the tree.
// Main thread only; it holds the window it drives.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ScreenAudit.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class NavigationBar;
class View;
class ViewController;
class Window;

class UITestDriver {
public:
    // Drives the given window, or a new window covering the main screen; either is
    // made the key window.
    explicit UITestDriver(std::shared_ptr<Window> window = nullptr);

    Window& window() const { return *m_window; }

    // Visible views only (nothing hidden on the way to the window), depth first.
    std::shared_ptr<View> findByIdentifier(const std::string& identifier) const;
    std::shared_ptr<View> findByLabel(const std::string& label) const;
    std::shared_ptr<View> findByText(const std::string& text) const;
    std::vector<std::shared_ptr<View>> findAll(const std::function<bool(const View&)>& predicate) const;
    // The view's centre in window coordinates.
    Point centerOf(const View& view) const;

    // What a user sees now. A view is visible when nothing on the way to the window
    // is hidden or transparent and part of it lies inside every clipping ancestor and
    // the window, as drawn at this moment (a screen still sliding in shows only the
    // part already on screen); visibleRectOf is that part, in window coordinates
    // (empty if none).
    Rect visibleRectOf(const View& view) const;
    // Visible views whose visible text, accessibility label or identifier is the
    // text, depth first (back to front).
    std::vector<std::shared_ptr<View>> findVisible(const std::string& text) const;
    // The visible texts (a view's text, else its accessibility label), each once,
    // depth first.
    std::vector<std::string> visibleTexts() const;
    // Where a finger aims at the view: the middle of its visible part.
    Point tapPointOf(const View& view) const;
    // The view a touch at the window point goes to, as the window hit-tests it.
    std::shared_ptr<View> hitTest(Point point) const;
    // Whether a touch at the view's tap point reaches it: the hit view is the view,
    // inside it, or an ancestor that handles touches for it (a label in a button).
    bool isReachable(const View& view) const;
    // The control a user taps for an icon whose caption is the view: the visible
    // control whose centre is nearest the view's, other than the view's ancestors and
    // rows of lists; when the view lies in a row, the row's own (its accessory
    // button, even when something covers it), else one a touch reaches. Null when
    // there is none.
    std::shared_ptr<View> nearestControlTo(const View& view) const;
    // The last visible navigation bar drawn, or null.
    std::shared_ptr<NavigationBar> frontMostNavigationBar() const;
    // The items of the front-most visible navigation bar on one side, counted from
    // that side's edge (on the left the back button first, when shown).
    std::vector<std::shared_ptr<View>> navigationBarItems(bool rightSide) const;
    // The visible cells of the front-most visible table or collection view (the
    // last one drawn that is not inside another), top to bottom, then left to right.
    std::vector<std::shared_ptr<View>> frontMostListCells() const;

    // Gestures at window points (or a view's centre). Each advances the clock.
    void tap(Point point);
    void tap(const View& view) { tap(centerOf(view)); }
    void doubleTap(Point point);
    void longPress(Point point, double seconds = 1.0);
    // Moves one finger from one point to the other over the duration, in steps; with a
    // hold, the finger then rests there that long before it lifts, so that what it
    // dragged stays where it was put instead of flying on.
    void drag(Point from, Point to, double duration = 0.3, int steps = 10, double holdSeconds = 0);
    // Two fingers around the centre, from one distance apart to another.
    void pinch(Point center, double startDistance, double endDistance, double duration = 0.3, int steps = 10);
    // Text to the first responder (a backspace character deletes backward).
    void type(const std::string& text);

    // Raw touches for sequences the helpers above do not cover.
    std::shared_ptr<Touch> touchDown(Point point, int tapCount = 1);
    void touchMove(const std::vector<std::pair<std::shared_ptr<Touch>, Point>>& moves);
    void touchUp(const std::vector<std::shared_ptr<Touch>>& touches);

    // Life-cycle events, as a host reports them.
    void launch();
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();

    // Runs ready work; advances the virtual clock.
    void runUntilIdle();
    void advance(double seconds);
    // Advances in frame steps until the predicate holds or maxSeconds of virtual
    // time pass (false).
    bool runUntil(const std::function<bool()>& predicate, double maxSeconds = 10);
    // Advances in frame steps until no layer animation runs (a transition has
    // ended) or maxSeconds pass (false).
    bool runUntilAnimationsEnd(double maxSeconds = 1);

    // The screen in front: the top-most presented controller, else the top of the
    // navigation and tab containers below it (null without a root controller).
    std::shared_ptr<ViewController> frontScreen() const;
    // Checks the window as a user sees it now (see ScreenAudit); empty when it passes.
    std::vector<ScreenAudit::Finding> audit(const ScreenAudit::Options& options = {}) const;

    ErrorOr<std::unique_ptr<Snapshot>> screenshot(double scale = 0) const;
    std::string dump() const;
    // Compares a dump with an expected file; with TOVANIQUE_REBASELINE=1 in the
    // environment it writes the file instead. An empty string means they match.
    static std::string compareWithExpectedFile(const std::string& actual, const std::string& path);

private:
    void send(const std::vector<std::shared_ptr<Touch>>& changed);

    std::shared_ptr<Window> m_window;
    std::vector<std::shared_ptr<Touch>> m_down;
};

} // namespace tov
