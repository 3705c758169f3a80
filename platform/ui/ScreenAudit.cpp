/*
 * Looks for layout and text problems in a window as it stands: controls a touch cannot reach,
 * texts that are cut off, misplaced or left in English, and units drawn before their number. After
 * bringing the window up to date, run lets the control and text checks append to one list and then
 * drops the findings the caller accepts. The checks compare rectangles in window coordinates and
 * ask the test driver what is visible and what a touch would hit. Scrolling is worked out by
 * arithmetic, so no scroll view is moved.
 */
#include "platform/ui/ScreenAudit.h"

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <regex>
#include <sstream>
#include <typeinfo>

namespace tov {

namespace {

// Layout works in fractions of a point; an edge this close counts as inside.
constexpr double kTolerance = 1;
// A view over this share of what it lies on is an overlay meant to stop touches (a
// HUD under the navigation bar, a dimming view); a bar, a banner or a keyboard
// covers far less.
constexpr double kOverlayShare = 0.75;
// A scroll view is tried at this many offsets along each axis it scrolls in.
constexpr int kScrollSamples = 24;
// Texts in findings are shortened to this many bytes (whole characters).
constexpr size_t kShownTextBytes = 48;

std::string shortened(const std::string& text)
{
    if (text.size() <= kShownTextBytes)
        return text;
    // UTF-8 continuation bytes look like 10xxxxxx. Stepping back while the first dropped byte is
    // one puts the cut at the start of a character: a two-byte character at bytes 47 and 48 is
    // dropped whole.
    size_t end = kShownTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

std::string number(double value)
{
    std::ostringstream out;
    out << std::round(value * 10) / 10;
    return out.str();
}

std::string rectText(const Rect& rect)
{
    return "{{" + number(rect.minX()) + ", " + number(rect.minY()) + "}, {" + number(rect.width()) + ", " + number(rect.height()) + "}}";
}

bool containsWithin(const Rect& outer, const Rect& inner)
{
    // A negative inset grows the outer rectangle by the tolerance on each side.
    return outer.insetBy(-kTolerance, -kTolerance).contains(inner);
}

// A touch the hit view takes reaches the view when it is the view or inside it.
bool reaches(const View* hit, const View& view)
{
    return hit && (hit == &view || hit->isDescendantOf(&view));
}

bool takesTouches(const View& view)
{
    // One ancestor with interaction off is enough to keep touches from the view, so the walk goes
    // up to the root.
    for (const View* current = &view; current; current = current->superview().get()) {
        if (!current->userInteractionEnabled)
            return false;
    }
    return true;
}

}

// A tap recogniser on a view as large as half the window is a backdrop that
// dismisses what lies on it, not a control of its own.
bool ScreenAudit::isTappable(const View& view, const Rect& windowBounds)
{
    // For a control this answer is final: a disabled one is not tappable even if it carries a tap
    // recogniser.
    if (auto control = dynamic_cast<const Control*>(&view))
        return control->isEnabled();
    if (dynamic_cast<const TableViewCell*>(&view) || dynamic_cast<const CollectionViewCell*>(&view))
        return true;
    const Rect bounds = view.bounds();
    // In a 390 x 844 window the limit is 164,580 square points, so a 390 x 430 view (167,700) is
    // passed over. Controls and cells have already returned and have no size limit.
    if (bounds.width() * bounds.height() * 2 > windowBounds.width() * windowBounds.height())
        return false;
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (dynamic_cast<const TapGestureRecognizer*>(recognizer.get()) && recognizer->isEnabled())
            return true;
    }
    return false;
}

namespace {

const View* lowestCommonAncestor(const View& a, const View& b)
{
    // Climbs from a, a itself included, to the first view that is b or holds it; null when the two
    // share no tree.
    for (const View* current = &a; current; current = current->superview().get()) {
        if (&b == current || b.isDescendantOf(current))
            return current;
    }
    return nullptr;
}

// A number, spaces, then a word of Latin letters: a value with its unit.
const std::regex& numberWithUnit()
{
    // Group 1 is the number with its separators, group 2 the unit, and \xC2\xA0 is a no-break
    // space in UTF-8. "1,234.5 km" gives "1,234.5" and "km"; "5km" does not match, as at least one
    // space is required.
    static const std::regex pattern("([0-9]+(?:[.,][0-9]+)*)(?: |\xC2\xA0)+([A-Za-z]+)");
    return pattern;
}

}

std::string ScreenAudit::Finding::toString() const
{
    return checkName(check) + ": " + screen + ": " + view + ": " + detail;
}

ScreenAudit::ScreenAudit(const UITestDriver& driver)
    : m_driver(driver)
{
}

std::string ScreenAudit::checkName(Check check)
{
    switch (check) {
    case Check::Covered:
        return "covered";
    case Check::Clipped:
        return "clipped";
    case Check::OffScreen:
        return "off-screen";
    case Check::UnderSystemBar:
        return "under-system-bar";
    case Check::Untranslated:
        return "untranslated";
    case Check::UnitOrder:
        return "unit-order";
    }
    return "unknown";
}

std::string ScreenAudit::screenName(const ViewController& controller)
{
    std::string name = controller.className();
    // A class that does not override className reports the base name, so its run-time type names
    // it instead. If demangling fails, the base name stays.
    if (name != "ViewController")
        return name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(controller).name(), nullptr, nullptr, &status);
    if (status == 0 && demangled)
        name = demangled;
    // __cxa_demangle returns memory from malloc, which the caller must free; freeing null does
    // nothing.
    std::free(demangled);
    // Only the class itself, without the namespace of a platform class.
    if (const size_t colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

std::string ScreenAudit::screenNameOf(const View& view)
{
    // The nearest view with a controller wins, so a view inside a child controller gets the
    // child's name and not its container's.
    for (const View* current = &view; current; current = current->superview().get()) {
        if (auto controller = current->owningViewController())
            return screenName(*controller);
    }
    return "Window";
}

std::string ScreenAudit::describe(const View& view)
{
    std::string out = view.className();
    std::string text = view.visibleText();
    // The accessibility label stands in for a view that shows no text, such as an icon button.
    if (text.empty())
        text = view.accessibilityLabel;
    if (!text.empty())
        out += " \"" + shortened(text) + "\"";
    if (!view.accessibilityIdentifier.empty())
        out += " id=" + view.accessibilityIdentifier;
    if (const Window* window = view.window())
        out += " at " + rectText(view.convertRectToView(view.bounds(), window));
    return out;
}

std::vector<ScreenAudit::Finding> ScreenAudit::run(const Options& options) const
{
    // Pending layout has to be done first, or the checks would measure old frames.
    m_driver.window().updateIfNeeded();
    std::vector<Finding> all;
    checkControls(all);
    checkTexts(options, all);
    std::vector<Finding> out;
    for (auto& found : all) {
        // Without an isAccepted function each finding is kept.
        if (!options.isAccepted || !options.isAccepted(found))
            out.push_back(std::move(found));
    }
    return out;
}

ScreenAudit::Finding ScreenAudit::finding(Check check, const View& view, std::string detail) const
{
    std::string screen = screenNameOf(view);
    // A view on the window itself (a HUD, the keyboard) lies over the screen in front.
    if (screen == "Window") {
        if (auto front = m_driver.frontScreen())
            screen = screenName(*front);
    }
    // shared_from_this requires the view to be held by a shared_ptr already.
    return { check, std::move(screen), describe(view), std::move(detail), view.shared_from_this() };
}

void ScreenAudit::checkControls(std::vector<Finding>& out) const
{
    const Window& window = m_driver.window();
    const Rect windowBounds = window.bounds();
    // Views that take no touches or have no visible part are left out: the user cannot tap them,
    // so being covered does not matter.
    auto controls = m_driver.findAll([&](const View& view) {
        return isTappable(view, windowBounds) && takesTouches(view) && !m_driver.visibleRectOf(view).isEmpty();
    });
    for (const auto& control : controls) {
        // Each segment is a control of its own for the user.
        std::vector<Rect> targets;
        if (auto segmented = std::dynamic_pointer_cast<SegmentedControl>(control)) {
            for (int64_t i = 0; i < segmented->numberOfSegments(); ++i) {
                if (segmented->isEnabledForSegmentAtIndex(i))
                    targets.push_back(segmented->rectForSegmentAtIndex(i));
            }
        } else {
            targets.push_back(control->bounds());
        }
        for (const Rect& target : targets) {
            // Only the centre of a target is tried, so a control covered just at its edges passes.
            const Point centre = control->convertPointToView(target.center(), &window);
            auto hit = m_driver.hitTest(centre);
            // A finding is made only when all four explanations fail: the touch arrives, an
            // overlay takes it, a layer above blocks the whole screen, or scrolling brings the
            // control into the open.
            if (reaches(hit.get(), *control) || (hit && isOverlay(*hit, *control)) || isBehindModalLayer(*control)
                || reachesByScrolling(*control, centre))
                continue;
            std::string by = hit ? describe(*hit) : std::string("nothing (outside every view that takes touches)");
            // A plain view is named by the nearest ancestor that has a name (the banner).
            for (auto named = hit; hit && named && hit->className() == "View" && hit->accessibilityIdentifier.empty(); named = named->superview()) {
                if (!named->accessibilityIdentifier.empty()) {
                    by += " in " + named->className() + " id=" + named->accessibilityIdentifier;
                    break;
                }
            }
            if (hit && control->isDescendantOf(hit.get()))
                by += ", its ancestor (the control lies outside its parent's bounds)";
            out.push_back(finding(Check::Covered, *control, "a touch at {" + number(centre.x) + ", " + number(centre.y) + "} reaches " + by));
            // One finding per control: a segmented control with three blocked segments is reported
            // once, for the first.
            break;
        }
    }
}

bool ScreenAudit::isOverlay(const View& hit, const View& view) const
{
    const View* common = lowestCommonAncestor(hit, view);
    // When the hit view is itself the common ancestor, it holds the view and does not lie over it.
    if (!common || common == &hit)
        return false;
    const Window& window = m_driver.window();
    // Only the part of the shared ancestor inside the window counts, so content that runs off the
    // screen does not make an overlay look small.
    const Rect area = common->convertRectToView(common->bounds(), &window).intersection(window.bounds());
    if (area.isNull())
        return false;
    // The touch may land on a small label inside the overlay, so each ancestor below the common
    // one is measured too. With an area of 390 x 844, a 390 x 750 HUD covers 89% and counts; a 390
    // x 336 keyboard covers 40% and does not.
    for (const View* current = &hit; current && current != common; current = current->superview().get()) {
        const Rect covered = current->convertRectToView(current->bounds(), &window).intersection(area);
        if (!covered.isNull() && covered.width() * covered.height() >= kOverlayShare * area.width() * area.height())
            return true;
    }
    return false;
}

bool ScreenAudit::isBehindModalLayer(const View& view) const
{
    const Window& window = m_driver.window();
    const View* layer = &view;
    // Climbs to the direct child of the window that contains the view, as layers are compared at
    // that level.
    while (layer->superview() && layer->superview().get() != &window)
        layer = layer->superview().get();
    const auto& layers = window.subviews();
    auto at = std::find_if(layers.begin(), layers.end(), [&](const auto& v) { return v.get() == layer; });
    // The view is the window itself or is not in this window, so no layer can be above it.
    if (at == layers.end())
        return false;
    const Rect screen = window.bounds();
    // Later subviews lie in front of earlier ones, so only those after the view's own layer can
    // block it.
    for (auto above = at + 1; above != layers.end(); ++above) {
        const View& over = **above;
        if (over.isHidden() || over.alpha() < 0.01 || !over.userInteractionEnabled)
            continue;
        // The frame of a direct child of the window is already in window coordinates.
        const Rect covered = over.frame().intersection(screen);
        if (!covered.isNull() && covered.width() * covered.height() >= kOverlayShare * screen.width() * screen.height())
            return true;
    }
    return false;
}

bool ScreenAudit::reachesByScrolling(const View& view, Point centre) const
{
    std::shared_ptr<ScrollView> scroller;
    for (auto current = view.superview(); current; current = current->superview()) {
        auto candidate = std::dynamic_pointer_cast<ScrollView>(current);
        if (!candidate || !candidate->isScrollEnabled())
            continue;
        const Point low = candidate->minimumContentOffset(), high = candidate->maximumContentOffset();
        // A scroll view whose content fits has no range to move in, so the search goes on to one
        // further out.
        if (high.x - low.x > kTolerance || high.y - low.y > kTolerance) {
            scroller = candidate;
            break;
        }
    }
    if (!scroller)
        return false;
    const Rect shown = m_driver.visibleRectOf(*scroller);
    auto inScroller = [&](const std::shared_ptr<View>& hit) { return hit && (hit == scroller || hit->isDescendantOf(scroller.get())); };
    // Something inside the scroll view on it, where it is shown now, scrolls with it:
    // no offset moves it away.
    if (shown.contains(centre) && inScroller(m_driver.hitTest(centre)))
        return false;
    const Point now = scroller->contentOffset();
    const Point low = scroller->minimumContentOffset(), high = scroller->maximumContentOffset();
    // Each axis is tried alone, with the other left at its present offset.
    for (int axis = 0; axis < 2; ++axis) {
        const double from = axis == 0 ? low.x : low.y, to = axis == 0 ? high.x : high.y;
        if (to - from <= kTolerance)
            continue;
        for (int i = 0; i <= kScrollSamples; ++i) {
            // Both ends are included: a range of 0 to 1200 is tried at 0, 50, 100 and so on up to
            // 1200.
            const double offset = from + (to - from) * i / kScrollSamples;
            // Content moves against the offset: with the offset now 0, a centre at y = 900 would
            // be at 700 for an offset of 200.
            const Point moved = axis == 0 ? Point { centre.x + now.x - offset, centre.y } : Point { centre.x, centre.y + now.y - offset };
            // The scroll view has not moved, so the hit may be any view inside it. That is enough
            // to show that nothing outside the scroll view covers this spot.
            if (shown.contains(moved) && inScroller(m_driver.hitTest(moved)))
                return true;
        }
    }
    return false;
}

bool ScreenAudit::isSeenAt(const View& view, Point point) const
{
    auto hit = m_driver.hitTest(point);
    // A label that takes no touches lets the hit fall through to an ancestor, or to nothing, and
    // still counts as seen. A hit on a view from another branch means that something lies over it.
    return !hit || hit.get() == &view || view.isDescendantOf(hit.get()) || hit->isDescendantOf(&view);
}

Rect ScreenAudit::clipRectOf(const View& view, bool scrollViewsToo) const
{
    // The result is the overlap of the clipping ancestors in window coordinates, with the window
    // itself left out. Callers include scroll views to learn what shows now, and leave them out to
    // learn what is cut off for good, since scrolling can reveal the rest.
    const Window& window = m_driver.window();
    // Far larger than any screen: no clipping yet.
    Rect clip(-1e6, -1e6, 2e6, 2e6);
    for (auto current = view.superview(); current && current.get() != &window; current = current->superview()) {
        if (!current->clipsToBounds())
            continue;
        if (!scrollViewsToo && std::dynamic_pointer_cast<ScrollView>(current))
            continue;
        clip = clip.intersection(current->convertRectToView(current->bounds(), &window));
        // The ancestors' areas do not meet, so nothing of the view can show; the empty rectangle
        // says so.
        if (clip.isNull())
            return {};
    }
    return clip;
}

void ScreenAudit::checkLabel(const std::shared_ptr<Label>& label, const Options& options, std::vector<Finding>& out) const
{
    const Window& window = m_driver.window();
    const Rect ink = label->drawnTextRect();
    if (ink.isEmpty())
        return;
    const Rect bounds = label->bounds();
    const Rect inkInWindow = label->convertRectToView(ink, &window);
    // The part of the text that shows now: the ink cut to the label's bounds and to each clipping
    // ancestor, scroll views included.
    const Rect drawn = inkInWindow.intersection(label->convertRectToView(bounds, &window)).intersection(clipRectOf(*label, true));
    const Rect onScreen = drawn.isNull() ? Rect() : drawn.intersection(window.bounds());
    // Text that is off the screen or covered at its visible centre gets no findings, as the user
    // does not see it there.
    if (onScreen.isEmpty() || !isSeenAt(*label, onScreen.center()))
        return;
    const std::string& text = label->text();

    if (options.untranslatedTexts.count(text))
        out.push_back(finding(Check::Untranslated, *label, "shows the English text, which has a translation"));

    // Across, the text's own width counts (a glyph such as "j" may reach a little
    // past it, as it does in every label); up and down, the glyphs themselves, so
    // that a descender cut off by a short label shows.
    const double width = label->drawnTextSize().width;
    // The three clipping cases exclude each other, so a label gets at most one of these findings.
    if (label->isTruncated()) {
        out.push_back(finding(Check::Clipped, *label, "its text is cut off with an ellipsis"));
    } else if (width > bounds.width() + kTolerance || ink.minY() < bounds.minY() - kTolerance || ink.maxY() > bounds.maxY() + kTolerance) {
        // The height needed runs from the label's top edge, or from the top of the ink when that
        // is higher: ink from -3 to 19 needs 22 points.
        out.push_back(finding(Check::Clipped, *label, "its text needs " + number(std::max(width, ink.width())) + " x " + number(ink.maxY() - std::min(0.0, ink.minY())) + " points, the label has " + number(bounds.width()) + " x " + number(bounds.height())));
    } else if (const Rect clip = clipRectOf(*label, false); !containsWithin(clip, inkInWindow)) {
        out.push_back(finding(Check::Clipped, *label, "its text is cut off by a clipping ancestor at " + rectText(clip)));
    }

    // This tests the visible part and not the whole ink, so text already clipped away by an
    // ancestor is not reported as off the screen.
    if (!containsWithin(window.bounds(), drawn))
        out.push_back(finding(Check::OffScreen, *label, "its text reaches outside the screen " + rectText(window.bounds())));

    const EdgeInsets insets = window.windowSafeAreaInsets();
    const Rect screen = window.bounds();
    const Rect statusBar(screen.minX(), screen.minY(), screen.width(), insets.top);
    const Rect homeIndicator(screen.minX(), screen.maxY() - insets.bottom, screen.width(), insets.bottom);
    for (const Rect& band : { statusBar, homeIndicator }) {
        const Rect under = onScreen.intersection(band);
        if (!under.isNull() && under.height() > kTolerance) {
            out.push_back(finding(Check::UnderSystemBar, *label, std::string("its text lies under the ") + (&band == &statusBar ? "status bar" : "home indicator")));
            break;
        }
    }

    for (auto match = std::sregex_iterator(text.begin(), text.end(), numberWithUnit()); match != std::sregex_iterator(); ++match) {
        // The match positions are byte offsets into the text, at the first digit and at the first
        // letter of the unit.
        const Rect value = label->drawnCharacterRect(static_cast<size_t>(match->position(1)));
        const Rect unit = label->drawnCharacterRect(static_cast<size_t>(match->position(2)));
        // After a line break the unit may well start left of its number, so only pairs on one line
        // are compared. For a number 20 points high, the middles must be less than 10 points
        // apart.
        const bool sameLine = std::abs(value.midY() - unit.midY()) < value.height() / 2;
        // Right-to-left layout can draw "5 km" as "km 5"; the text itself is unchanged, so only
        // the drawn positions show it.
        if (sameLine && unit.minX() < value.minX()) {
            out.push_back(finding(Check::UnitOrder, *label, "\"" + match->str(0) + "\" reads unit first, as \"" + match->str(2) + " " + match->str(1) + "\""));
            break;
        }
    }
}

void ScreenAudit::checkTexts(const Options& options, std::vector<Finding>& out) const
{
    auto views = m_driver.findAll([&](const View& view) { return !m_driver.visibleRectOf(view).isEmpty(); });
    for (const auto& view : views) {
        if (auto label = std::dynamic_pointer_cast<Label>(view)) {
            checkLabel(label, options, out);
            continue;
        }
        // Views other than labels are checked for untranslated text only, so an empty set leaves
        // nothing to do.
        if (options.untranslatedTexts.empty())
            continue;
        // Controls that draw their own texts: only what they say is checked.
        std::vector<std::string> texts;
        if (auto segmented = std::dynamic_pointer_cast<SegmentedControl>(view)) {
            for (int64_t i = 0; i < segmented->numberOfSegments(); ++i)
                texts.push_back(segmented->titleForSegmentAtIndex(i));
        } else if (std::dynamic_pointer_cast<TextField>(view)) {
            texts.push_back(view->visibleText());
        }
        const Rect shown = m_driver.visibleRectOf(*view);
        for (const auto& text : texts) {
            // The centre of the view's visible part stands for all its texts, so segments are not
            // tested one by one for being covered.
            if (options.untranslatedTexts.count(text) && isSeenAt(*view, shown.center())) {
                out.push_back(finding(Check::Untranslated, *view, "shows the English text \"" + shortened(text) + "\", which has a translation"));
                // One untranslated text is enough to report the view.
                break;
            }
        }
    }
}

} // namespace tov
