/*
 * Turns test steps into touch events, text input and application calls on one window, and answers
 * questions about what that window shows. Lookups bring the window up to date and walk its view
 * tree; the visibility queries also work out which rectangle of a view is still on screen.
 * Gestures are built from touchDown, touchMove and touchUp, which all go through send: it delivers
 * one event with every finger that is down, then drains the main run loop. Within a gesture the
 * clock moves by calls to advance, so these calls set its timing.
 */
#include "platform/ui/UITestDriver.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Event.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewControllerHierarchy.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace tov {

namespace {

// Time a finger rests between down and up in a tap, and between the taps of a
// double tap: well inside the platform's limits.
constexpr double kTapHold = 0.05;
constexpr double kDoubleTapGap = 0.1;
// Clock step of runUntil: one display frame.
constexpr double kFrame = 1.0 / 60.0;

// Adds a parent before its subviews, and subviews in list order, so the last match is the one
// drawn last. Returning early drops the whole subtree of a hidden view. Alpha is tested view by
// view and not multiplied: 0.05 inside 0.05 still passes.
void collect(const std::shared_ptr<View>& view, const std::function<bool(const View&)>& predicate,
    std::vector<std::shared_ptr<View>>& out)
{
    if (view->isHidden() || view->alpha() < 0.01)
        return;
    if (predicate(*view))
        out.push_back(view);
    for (const auto& sub : view->subviews())
        collect(sub, predicate, out);
}

// The rectangle (in the layer's bounds space) in its superlayer's space as it is drawn
// now: mid-animation values, not the animations' targets.
Rect presentedInSuperlayer(const Layer& layer, const Rect& rect)
{
    const Rect bounds = layer.presentationBounds();
    const Point anchor = layer.anchorPoint();
    const Point position = layer.presentationPosition();
    // Makes the anchor point the origin, since the transform acts about it. With bounds (0, 0,
    // 100, 50) and anchor (0.5, 0.5) the full rectangle becomes (-50, -25, 100, 50); an identity
    // transform and position (200, 100) then put it at (150, 75, 100, 50).
    const Rect local = rect.offsetBy(-(bounds.origin.x + anchor.x * bounds.width()), -(bounds.origin.y + anchor.y * bounds.height()));
    return layer.presentationTransform().apply(local).offsetBy(position.x, position.y);
}

}

UITestDriver::UITestDriver(std::shared_ptr<Window> window)
    : m_window(window ? std::move(window) : Window::create())
{
    m_window->makeKeyAndVisible();
    // Ready work left by showing the window is run before the constructor returns, so a test
    // starts from a settled window.
    runUntilIdle();
}

std::vector<std::shared_ptr<View>> UITestDriver::findAll(const std::function<bool(const View&)>& predicate) const
{
    m_window->updateIfNeeded();
    std::vector<std::shared_ptr<View>> out;
    collect(m_window, predicate, out);
    return out;
}

std::shared_ptr<View> UITestDriver::findByIdentifier(const std::string& identifier) const
{
    // With several matches the first in the walk wins: an ancestor before its descendants, and a
    // sibling further back before one in front.
    auto all = findAll([&](const View& v) { return v.accessibilityIdentifier == identifier; });
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> UITestDriver::findByLabel(const std::string& label) const
{
    auto all = findAll([&](const View& v) { return v.accessibilityLabel == label; });
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> UITestDriver::findByText(const std::string& text) const
{
    auto all = findAll([&](const View& v) { return v.visibleText() == text; });
    return all.empty() ? nullptr : all.front();
}

Point UITestDriver::centerOf(const View& view) const
{
    m_window->updateIfNeeded();
    const Rect b = view.bounds();
    return view.convertPointToView({ b.midX(), b.midY() }, m_window.get());
}

// Carries the view's rectangle up one superlayer at a time, cutting it in each clipping ancestor's
// own space before converting further. Example: a cell 40 high at y = 580 in a clipping list 600
// high keeps 20 of its height; with the list at y = 100 in the window, the result spans y = 680 to
// 700.
Rect UITestDriver::visibleRectOf(const View& view) const
{
    m_window->updateIfNeeded();
    Rect visible = view.layer()->presentationBounds();
    const View* current = &view;
    while (current && current != m_window.get()) {
        const Layer& layer = *current->layer();
        // Uses the opacity drawn at this moment, so a view that is fading in counts as soon as it
        // reaches 0.01, whatever value the animation ends at.
        if (layer.isHidden() || layer.presentationOpacity() < 0.01)
            return {};
        // Clipping cuts a view's subviews, not the view itself, so the view asked about is left
        // out of the test.
        if (current != &view && current->clipsToBounds())
            visible = visible.intersection(layer.presentationBounds());
        if (visible.isEmpty())
            return {};
        visible = presentedInSuperlayer(layer, visible);
        current = current->superview().get();
    }
    // Not in this window at all.
    if (!current)
        return {};
    visible = visible.intersection(m_window->bounds());
    return visible.isEmpty() ? Rect() : visible;
}

std::vector<std::shared_ptr<View>> UITestDriver::findVisible(const std::string& text) const
{
    return findAll([&](const View& v) {
        // The string comparisons come first because the rectangle needs a walk up to the window;
        // it is worked out only for views whose text matches.
        return (v.visibleText() == text || v.accessibilityLabel == text || v.accessibilityIdentifier == text)
            && !visibleRectOf(v).isEmpty();
    });
}

std::vector<std::string> UITestDriver::visibleTexts() const
{
    std::vector<std::string> texts;
    std::set<std::string> seen;
    for (const auto& view : findAll([&](const View& v) { return !visibleRectOf(v).isEmpty(); })) {
        std::string text = view->visibleText();
        if (text.empty())
            text = view->accessibilityLabel;
        // insert reports false for a text already in the set, so repeats are dropped while the
        // vector keeps the order of first appearance.
        if (!text.empty() && seen.insert(text).second)
            texts.push_back(text);
    }
    return texts;
}

// A button 100 wide at x = 350 in a window 400 wide is aimed at x = 375, the middle of what shows,
// and not at its centre on the window's edge. A view with no visible part still gets a point, its
// centre, which may lie outside the window.
Point UITestDriver::tapPointOf(const View& view) const
{
    const Rect visible = visibleRectOf(view);
    return visible.isEmpty() ? centerOf(view) : Point { visible.midX(), visible.midY() };
}

std::shared_ptr<View> UITestDriver::hitTest(Point point) const
{
    m_window->updateIfNeeded();
    // As the window hit-tests a touch (see GestureArbiter).
    return m_window->hitTest(m_window->layer()->convertFromSuperlayer(point), nullptr);
}

bool UITestDriver::isReachable(const View& view) const
{
    auto hit = hitTest(tapPointOf(view));
    return hit && (hit.get() == &view || hit->isDescendantOf(&view) || view.isDescendantOf(hit.get()));
}

std::shared_ptr<View> UITestDriver::nearestControlTo(const View& view) const
{
    const Point from = tapPointOf(view);
    const Rect windowBounds = m_window->bounds();
    // In a row, the row's own controls (its accessory button) are the ones meant.
    const View* row = nullptr;
    // The search starts at the superview, so a view that is itself a row does not count as lying
    // in one. The innermost row wins.
    for (const View* current = view.superview().get(); current && !row; current = current->superview().get()) {
        if (dynamic_cast<const TableViewCell*>(current) || dynamic_cast<const CollectionViewCell*>(current))
            row = current;
    }
    // One search serves both passes, and only the filter differs. Passing true makes sense only
    // when a row was found, since nothing is a descendant of null.
    auto nearestOf = [&](bool inRow) {
        std::shared_ptr<View> nearest;
        double best = 0;
        for (const auto& control : findAll([&](const View& v) { return ScreenAudit::isTappable(v, windowBounds); })) {
            // A row is tapped by its own text; near a caption a user means a button.
            const bool isRow = dynamic_cast<const TableViewCell*>(control.get()) || dynamic_cast<const CollectionViewCell*>(control.get());
            // isDescendantOf also holds for the view itself, so a caption that can be tapped is
            // never returned as its own control.
            if (isRow || view.isDescendantOf(control.get()) || visibleRectOf(*control).isEmpty())
                continue;
            if (inRow ? !control->isDescendantOf(row) : !isReachable(*control))
                continue;
            const Point to = tapPointOf(*control);
            // The squared distance gives the same order without a root: offsets (3, 4) give 25 and
            // (6, 0) give 36, so the first is nearer. On a tie the strict comparison below keeps
            // the control found first.
            const double distance = (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
            if (!nearest || distance < best) {
                nearest = control;
                best = distance;
            }
        }
        return nearest;
    };
    // A row without a visible control of its own falls through to the search of the whole window.
    if (row) {
        if (auto own = nearestOf(true))
            return own;
    }
    return nearestOf(false);
}

std::shared_ptr<NavigationBar> UITestDriver::frontMostNavigationBar() const
{
    // Matches come in drawing order, so the last bar is the one in front. The static cast below
    // relies on this predicate letting nothing but navigation bars through.
    auto bars = findAll([&](const View& v) { return dynamic_cast<const NavigationBar*>(&v) && !visibleRectOf(v).isEmpty(); });
    return bars.empty() ? nullptr : std::static_pointer_cast<NavigationBar>(bars.back());
}

std::vector<std::shared_ptr<View>> UITestDriver::navigationBarItems(bool rightSide) const
{
    auto bar = frontMostNavigationBar();
    if (!bar)
        return {};
    std::vector<std::shared_ptr<View>> items;
    // The null test has to come first, as the back button or an item may have no view. A view
    // counts only as a direct subview of this bar with some part on screen.
    auto shows = [&](const std::shared_ptr<View>& v) { return v && v->superview() == bar && !visibleRectOf(*v).isEmpty(); };
    if (!rightSide && shows(bar->backButton()))
        items.push_back(bar->backButton());
    if (auto top = bar->topItem()) {
        for (const auto& item : rightSide ? top->rightBarButtonItems() : top->leftBarButtonItems()) {
            if (auto v = item->viewIfShown(); shows(v))
                items.push_back(v);
        }
    }
    return items;
}

std::vector<std::shared_ptr<View>> UITestDriver::frontMostListCells() const
{
    auto isList = [](const View& v) { return dynamic_cast<const TableView*>(&v) || dynamic_cast<const CollectionView*>(&v); };
    auto lists = findAll([&](const View& v) { return isList(v) && !visibleRectOf(v).isEmpty(); });
    std::shared_ptr<View> front;
    for (const auto& list : lists) {
        // A list inside another comes later in the walk, so without this test a strip inside a
        // table row would replace the table as the front list. The test other != list is needed
        // because a view counts as its own descendant.
        const bool nested = std::any_of(lists.begin(), lists.end(),
            [&](const auto& other) { return other != list && list->isDescendantOf(other.get()); });
        if (!nested)
            front = list;
    }
    if (!front)
        return {};
    std::vector<std::shared_ptr<View>> cells;
    if (auto table = std::dynamic_pointer_cast<TableView>(front)) {
        for (const auto& cell : table->visibleCells())
            cells.push_back(cell);
    } else {
        for (const auto& cell : std::static_pointer_cast<CollectionView>(front)->visibleCells())
            cells.push_back(cell);
    }
    std::vector<std::pair<Rect, std::shared_ptr<View>>> shown;
    for (const auto& cell : cells) {
        // Drops cells the list reports but that have no part on screen. The rectangle is kept next
        // to the cell so the sort need not work it out for each comparison.
        if (const Rect visible = visibleRectOf(*cell); !visible.isEmpty())
            shown.emplace_back(visible, cell);
    }
    // Tops are compared exactly, so cells at y = 100 and y = 100.5 are separate rows even when the
    // second lies further left. Cells with equal corners keep the list's order because the sort is
    // stable.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        return a.first.minY() != b.first.minY() ? a.first.minY() < b.first.minY() : a.first.minX() < b.first.minX();
    });
    cells.clear();
    for (auto& [rect, cell] : shown)
        cells.push_back(std::move(cell));
    return cells;
}

// Expects the changed touches to hold their new place and phase already. The event lists them
// together with the other fingers still down, which are marked Stationary at their old place with
// the current time.
void UITestDriver::send(const std::vector<std::shared_ptr<Touch>>& changed)
{
    std::vector<std::shared_ptr<Touch>> all = m_down;
    for (const auto& t : changed) {
        if (std::find(all.begin(), all.end(), t) == all.end())
            all.push_back(t);
    }
    for (const auto& t : all) {
        if (std::find(changed.begin(), changed.end(), t) == changed.end())
            t->update(t->locationInWindow(), TouchPhase::Stationary, RunLoop::main().now());
    }
    m_window->sendEvent(Event(RunLoop::main().now(), all));
    // Fingers that have lifted are forgotten here; otherwise the next event would list them again
    // as Stationary.
    m_down.erase(std::remove_if(m_down.begin(), m_down.end(),
                     [](auto& t) { return t->phase() == TouchPhase::Ended || t->phase() == TouchPhase::Cancelled; }),
        m_down.end());
    // Ready work caused by the event runs before the caller moves the clock on.
    RunLoop::main().runUntilIdle();
}

std::shared_ptr<Touch> UITestDriver::touchDown(Point point, int tapCount)
{
    m_window->updateIfNeeded();
    auto touch = Touch::create(point, RunLoop::main().now(), tapCount);
    // Recorded before sending, so later events include this finger until it ends or is cancelled.
    m_down.push_back(touch);
    send({ touch });
    return touch;
}

void UITestDriver::touchMove(const std::vector<std::pair<std::shared_ptr<Touch>, Point>>& moves)
{
    std::vector<std::shared_ptr<Touch>> changed;
    // All touches are updated before the single send, so the two fingers of a pinch move in one
    // event and not one after the other.
    for (const auto& [touch, point] : moves) {
        touch->update(point, TouchPhase::Moved, RunLoop::main().now());
        changed.push_back(touch);
    }
    send(changed);
}

void UITestDriver::touchUp(const std::vector<std::shared_ptr<Touch>>& touches)
{
    for (const auto& touch : touches)
        touch->update(touch->locationInWindow(), TouchPhase::Ended, RunLoop::main().now());
    send(touches);
}

void UITestDriver::tap(Point point)
{
    auto touch = touchDown(point);
    advance(kTapHold);
    touchUp({ touch });
}

void UITestDriver::doubleTap(Point point)
{
    tap(point);
    advance(kDoubleTapGap);
    // The driver sets the tap count itself. This touch goes down 0.1 s after the first one lifted,
    // which is 0.15 s after the first went down.
    auto touch = touchDown(point, 2);
    advance(kTapHold);
    touchUp({ touch });
}

void UITestDriver::longPress(Point point, double seconds)
{
    auto touch = touchDown(point);
    // Timers due within the hold fire while the finger is still down, which is what a long press
    // depends on.
    advance(seconds);
    touchUp({ touch });
}

// With the default duration and steps the clock moves 0.03 s before each of ten moves, and the
// first move puts the finger a tenth of the way along.
void UITestDriver::drag(Point from, Point to, double duration, int steps, double holdSeconds)
{
    // At least one step keeps the divisions below defined and makes sure the finger reaches the
    // end point.
    steps = std::max(1, steps);
    auto touch = touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        advance(duration / steps);
        const double t = static_cast<double>(i) / steps;
        touchMove({ { touch, { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t } } });
    }
    // Without a hold the finger lifts at the same clock time as its last move, so it leaves while
    // still in motion.
    if (holdSeconds > 0)
        advance(holdSeconds);
    touchUp({ touch });
}

// The fingers sit on a horizontal line, each half the distance from the centre, so their midpoint
// stays put. From 100 to 200 in ten steps, the first move sets the distance to 110, with the
// fingers 55 to each side.
void UITestDriver::pinch(Point center, double startDistance, double endDistance, double duration, int steps)
{
    steps = std::max(1, steps);
    auto a = touchDown({ center.x - startDistance / 2, center.y });
    auto b = touchDown({ center.x + startDistance / 2, center.y });
    for (int i = 1; i <= steps; ++i) {
        advance(duration / steps);
        const double d = startDistance + (endDistance - startDistance) * i / steps;
        touchMove({ { a, { center.x - d / 2, center.y } }, { b, { center.x + d / 2, center.y } } });
    }
    touchUp({ a, b });
}

void UITestDriver::type(const std::string& text)
{
    auto responder = m_window->firstResponder();
    if (!responder)
        return;
    // Collects text up to a backspace and inserts it in one piece: "ab\bc" becomes insert "ab",
    // delete backward, insert "c". No byte of a longer UTF-8 character equals the backspace, so a
    // run never splits a character. The responder is fetched once and gets all of the text, even
    // if focus moves meanwhile.
    std::string run;
    for (char c : text) {
        if (c == '\b') {
            if (!run.empty())
                responder->insertText(run);
            run.clear();
            responder->deleteBackward();
        } else {
            run += c;
        }
    }
    if (!run.empty())
        responder->insertText(run);
    runUntilIdle();
}

// Life-cycle calls go to the shared application and not to the driven window. Each one drains the
// run loop, so ready work it caused is done on return.
void UITestDriver::launch()
{
    Application::shared().launch();
    runUntilIdle();
}

void UITestDriver::becomeActive()
{
    Application::shared().becomeActive();
    runUntilIdle();
}

void UITestDriver::resignActive()
{
    Application::shared().resignActive();
    runUntilIdle();
}

void UITestDriver::enterBackground()
{
    Application::shared().enterBackground();
    runUntilIdle();
}

void UITestDriver::enterForeground()
{
    Application::shared().enterForeground();
    runUntilIdle();
}

void UITestDriver::terminate()
{
    Application::shared().terminate();
    runUntilIdle();
}

void UITestDriver::runUntilIdle()
{
    RunLoop::main().runUntilIdle();
}

void UITestDriver::advance(double seconds)
{
    RunLoop::main().advance(seconds);
}

bool UITestDriver::runUntil(const std::function<bool()>& predicate, double maxSeconds)
{
    runUntilIdle();
    // The predicate is tested before the time limit, so it gets a last look after the final step.
    // With maxSeconds = 0 it is tested once and the clock does not move.
    for (double waited = 0; !predicate(); waited += kFrame) {
        if (waited >= maxSeconds)
            return false;
        advance(kFrame);
    }
    return true;
}

bool UITestDriver::runUntilAnimationsEnd(double maxSeconds)
{
    // The count is not asked of one window, so an animation on a layer elsewhere also keeps this
    // waiting.
    return runUntil([] { return Layer::activeAnimationCount() == 0; }, maxSeconds);
}

std::shared_ptr<ViewController> UITestDriver::frontScreen() const
{
    return ViewControllerHierarchy::topMostPresentedFirst(m_window->rootViewController());
}

std::vector<ScreenAudit::Finding> UITestDriver::audit(const ScreenAudit::Options& options) const
{
    return ScreenAudit(*this).run(options);
}

ErrorOr<std::unique_ptr<Snapshot>> UITestDriver::screenshot(double scale) const
{
    return HeadlessHost::render(*m_window, scale);
}

std::string UITestDriver::dump() const
{
    m_window->updateIfNeeded();
    return m_window->recursiveDescription();
}

std::string UITestDriver::compareWithExpectedFile(const std::string& actual, const std::string& path)
{
    // Only the exact value 1 rewrites the file; 0 or any other value still compares.
    if (const char* rebaseline = std::getenv("TOVANIQUE_REBASELINE"); rebaseline && std::string(rebaseline) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return {};
    }
    // Binary mode on both the write and the read keeps line ends as they are, so the comparison is
    // byte for byte. A file that cannot be opened is reported as a difference, not as a match.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "no expected file at " + path + " (run with TOVANIQUE_REBASELINE=1 to write it)";
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == actual)
        return {};
    return "view tree differs from " + path + "\n--- expected\n" + expected.str() + "--- actual\n" + actual;
}

} // namespace tov
