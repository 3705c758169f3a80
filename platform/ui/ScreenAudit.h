#pragma once

// Checks a window as a user sees it, for tests that drive whole screens: every
// visible, enabled control (button, cell, switch, segment, text field, tappable tile)
// takes a touch at its centre, or can be scrolled to where it does; no label's text
// is cut off, drawn outside the screen, or under the status bar or the home
// indicator; no text shows the English of a text that has a translation in the
// language being checked; a number followed by a Latin unit reads from left to
// right ("73.10 GB", never "GB 73.10"). What lies behind a deliberate overlay (a
// presentation's dimming view, a HUD, anything covering most of what it lies over)
// is not checked: the user is meant not to reach it. Main thread only; it
// reads the driver's window and changes nothing.

#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tov {

class Label;
class UITestDriver;
class View;
class ViewController;

class ScreenAudit {
public:
    enum class Check {
        // A control a touch at its centre does not reach.
        Covered,
        // A label whose text is cut off: an ellipsis, ink past its bounds, or a
        // clipping ancestor that is not a scroll view cutting it.
        Clipped,
        // Text drawn past the screen's edges.
        OffScreen,
        // Text under the status bar or the home indicator.
        UnderSystemBar,
        // The English text of a text that has a translation.
        Untranslated,
        // A number and its Latin unit drawn unit first.
        UnitOrder,
    };

    struct Finding {
        Check check { Check::Covered };
        // The class of the controller whose view holds the view (for a view on the
        // window itself, a HUD, the screen in front).
        std::string screen;
        // The view: class, text, identifier and frame in the window.
        std::string view;
        std::string detail;
        // The view itself, for callers that look further (its ancestors, its class).
        std::shared_ptr<const View> subject;

        // "check: screen: view: detail", one line.
        std::string toString() const;
    };

    struct Options {
        // English texts that must not be seen: those with a translation in the
        // language of the run (empty in English).
        std::set<std::string> untranslatedTexts;
        // Findings the caller accepts, each by design (a label made to truncate).
        std::function<bool(const Finding&)> isAccepted;
    };

    explicit ScreenAudit(const UITestDriver& driver);

    std::vector<Finding> run(const Options& options) const;

    // What a user can tap: an enabled control, a cell, a tile (a view with a tap
    // recogniser that is smaller than half the window: a larger one is a backdrop).
    static bool isTappable(const View& view, const Rect& windowBounds);
    // "covered", "clipped", "off-screen", "under-system-bar", "untranslated", "unit-order".
    static std::string checkName(Check check);
    // The class of the controller that owns the nearest ancestor's view.
    static std::string screenNameOf(const View& view);
    // A controller's class: its className, or for a subclass that keeps the base's
    // name, the name its type has in the program.
    static std::string screenName(const ViewController& controller);
    // Class, text (shortened), identifier and frame in the window.
    static std::string describe(const View& view);

private:
    void checkControls(std::vector<Finding>& out) const;
    void checkLabel(const std::shared_ptr<Label>& label, const Options& options, std::vector<Finding>& out) const;
    void checkTexts(const Options& options, std::vector<Finding>& out) const;
    // Whether the view a touch reaches lies over the other as a deliberate overlay:
    // it, or an ancestor below the two views' common one, covers most of that one.
    bool isOverlay(const View& hit, const View& view) const;
    // Whether a layer of the window above the view's own (a presentation, a HUD)
    // covers most of the screen: what lies below it is meant not to be reached,
    // even where something smaller (the keyboard) lies over both.
    bool isBehindModalLayer(const View& view) const;
    // Whether some offset the nearest scrolling ancestor rests at brings the point
    // where nothing outside that scroll view lies over it.
    bool reachesByScrolling(const View& view, Point centre) const;
    // Whether a point of the view is not hidden under another view.
    bool isSeenAt(const View& view, Point point) const;
    // The part of the window the view's drawing may reach: the window, cut by every
    // clipping ancestor (or only those that are not scroll views).
    Rect clipRectOf(const View& view, bool scrollViewsToo) const;
    Finding finding(Check check, const View& view, std::string detail) const;

    const UITestDriver& m_driver;
};

} // namespace tov
