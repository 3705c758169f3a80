/*
 * Draws and tracks a row of equally wide segments. Layout, hit testing and drawing all go through
 * rectForSegmentAtIndex, so they agree on where a segment lies. A touch sets m_pressed in
 * beginTracking, may move it in continueTracking, and endTracking turns it into m_selected and a
 * value-changed action. Both indices are either kNoSegment or a position in m_segments, so code
 * that inserts or removes segments has to shift the selection with them. Changes to segments,
 * selection or press ask for a redraw.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/Fingerprint.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace tov {

namespace {

// The platform's look: a grey rounded background, the selected segment as a white
// rounded tile, 13-point titles, 32 points high.
constexpr double kHeight = 32;
constexpr double kCornerRadius = 8;
constexpr double kTileInset = 2;
constexpr double kTitleSize = 13;
constexpr double kSegmentPadding = 12;
const Color kBackground(0.463, 0.463, 0.502, 0.12);

}

std::shared_ptr<SegmentedControl> SegmentedControl::create(const std::vector<std::string>& items, const Rect& frame)
{
    auto control = make<SegmentedControl>(frame);
    for (const auto& title : items)
        control->m_segments.push_back({ title, nullptr, true });
    // Sized only after the segments are added, because the intrinsic width depends on them. An
    // empty frame still supplies the origin.
    if (frame.isEmpty())
        control->setFrame(Rect(frame.origin, control->intrinsicContentSize()));
    return control;
}

void SegmentedControl::setSelectedSegmentIndex(int64_t index)
{
    // An index out of range on either side clears the selection instead of being clamped.
    if (index < kNoSegment || index >= numberOfSegments())
        index = kNoSegment;
    m_selected = index;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitleAtIndex(const std::string& title, int64_t index, bool)
{
    index = std::clamp<int64_t>(index, 0, numberOfSegments());
    m_segments.insert(m_segments.begin() + index, { title, nullptr, true });
    // Keeps the same segment selected: with segment 1 selected, inserting at 0 or 1 makes it
    // segment 2, while inserting at 2 leaves it alone.
    if (m_selected >= index)
        ++m_selected;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int64_t index, bool)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments.erase(m_segments.begin() + index);
    // Removing the selected segment leaves none selected. Removing an earlier one moves the index
    // down: with 2 selected, removing 0 gives 1.
    if (m_selected == index)
        m_selected = kNoSegment;
    else if (m_selected > index)
        --m_selected;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments()
{
    m_segments.clear();
    m_selected = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitleForSegmentAtIndex(const std::string& title, int64_t index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments[static_cast<size_t>(index)].title = title;
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(int64_t index) const
{
    if (index < 0 || index >= numberOfSegments())
        return {};
    return m_segments[static_cast<size_t>(index)].title;
}

void SegmentedControl::setImageForSegmentAtIndex(std::shared_ptr<Image> image, int64_t index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments[static_cast<size_t>(index)].image = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<Image> SegmentedControl::imageForSegmentAtIndex(int64_t index) const
{
    if (index < 0 || index >= numberOfSegments())
        return nullptr;
    return m_segments[static_cast<size_t>(index)].image;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, int64_t index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments[static_cast<size_t>(index)].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int64_t index) const
{
    return index >= 0 && index < numberOfSegments() && m_segments[static_cast<size_t>(index)].enabled;
}

Rect SegmentedControl::rectForSegmentAtIndex(int64_t index) const
{
    const Rect b = bounds();
    if (m_segments.empty() || index < 0 || index >= numberOfSegments())
        return Rect::null();
    // Segments share the width equally whatever their content: in a control 300 points wide, three
    // segments get 100 each and index 2 starts at 200.
    const double width = b.width() / static_cast<double>(m_segments.size());
    return Rect(b.minX() + width * static_cast<double>(index), b.minY(), width, b.height());
}

int64_t SegmentedControl::segmentAtPoint(Point point) const
{
    for (int64_t i = 0; i < numberOfSegments(); ++i) {
        if (rectForSegmentAtIndex(i).contains(point))
            return i;
    }
    return kNoSegment;
}

Size SegmentedControl::intrinsicContentSize() const
{
    double widest = 0;
    // Measured in the semibold weight that the selected title is drawn with, so that the width
    // does not depend on which segment is selected.
    const Font font = Font::systemFont(kTitleSize, FontWeight::Semibold);
    for (const Segment& s : m_segments) {
        double w = s.image ? s.image->size().width : 0;
        if (!s.title.empty())
            w = std::max(w, TextLayout(AttributedString(s.title), font, Color::black(), 0, 1, LineBreakMode::Clip, TextAlignment::Left).size().width);
        widest = std::max(widest, w);
    }
    // The widest segment sets the width of all: with a widest title of 40 points, three segments
    // need (40 + 24) * 3 = 192 points. No segments give a width of 0.
    return { (widest + 2 * kSegmentPadding) * static_cast<double>(m_segments.size()), kHeight };
}

bool SegmentedControl::beginTracking(const Touch& touch, const Event&)
{
    m_pressed = segmentAtPoint(touch.locationInView(this));
    // A point outside the segments gives kNoSegment, which counts as not enabled, so this one test
    // covers both cases and tracking is refused.
    if (!isEnabledForSegmentAtIndex(m_pressed))
        m_pressed = kNoSegment;
    setNeedsDisplay();
    return m_pressed != kNoSegment;
}

bool SegmentedControl::continueTracking(const Touch& touch, const Event&)
{
    const int64_t now = segmentAtPoint(touch.locationInView(this));
    if (now != m_pressed && m_pressed != kNoSegment) {
        // Sliding onto another segment moves the press there.
        m_pressed = isEnabledForSegmentAtIndex(now) ? now : m_pressed;
        setNeedsDisplay();
    }
    return true;
}

void SegmentedControl::endTracking(const Touch* touch, const Event*)
{
    // The press is taken and cleared before any action is sent, so handlers see the control with
    // no segment pressed.
    const int64_t pressed = m_pressed;
    m_pressed = kNoSegment;
    setNeedsDisplay();
    if (pressed == kNoSegment || !touch || !isInsideWithMargin(touch->locationInView(this)))
        return;
    if (momentary) {
        sendActionsForControlEvents(ControlEventValueChanged);
        return;
    }
    // Tapping the segment that is already selected changes nothing and sends nothing.
    if (pressed == m_selected)
        return;
    // Stored before sending, so that a handler reading selectedSegmentIndex gets the new value.
    m_selected = pressed;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void SegmentedControl::cancelTracking(const Event*)
{
    m_pressed = kNoSegment;
    setNeedsDisplay();
}

uint64_t SegmentedControl::drawingFingerprint() const
{
    // These are public fields without setters, so changing one does not call setNeedsDisplay;
    // their values go into the fingerprint instead.
    return Fingerprint().add(momentary).add(selectedSegmentTintColor).add(titleColor).add(selectedTitleColor).value();
}

void SegmentedControl::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect b = bounds();
    context.setAlpha(isEnabled() ? 1 : 0.5);
    context.setFillColor(kBackground);
    context.fillPath(BezierPath::roundedRect(b, kCornerRadius));
    // A momentary control shows its tile only under the finger, the others under the lasting
    // selection.
    const int64_t shown = momentary ? m_pressed : m_selected;
    if (shown != kNoSegment) {
        const Rect tile = rectForSegmentAtIndex(shown).insetBy(kTileInset, kTileInset);
        // The saved state confines the shadow to the tile; without the restore, titles and images
        // would be drawn with it too.
        context.saveGState();
        context.setShadow({ 0, 2 }, 4, Color::fromWhite(0, 0.12));
        context.setFillColor(selectedSegmentTintColor.value_or(Color::white()));
        // The radius shrinks by the inset, 8 - 2 = 6, so the tile's corners run parallel to the
        // background's.
        context.fillPath(BezierPath::roundedRect(tile, kCornerRadius - kTileInset));
        context.restoreGState();
    }
    for (int64_t i = 0; i < numberOfSegments(); ++i) {
        const Segment& s = m_segments[static_cast<size_t>(i)];
        const Rect r = rectForSegmentAtIndex(i);
        context.saveGState();
        // Dims disabled segments, and a pressed segment that is not yet selected. This replaces
        // the control's own alpha, hence the lower value when the whole control is disabled.
        if (!s.enabled || (m_pressed == i && !momentary && i != m_selected))
            context.setAlpha(isEnabled() ? 0.4 : 0.2);
        if (s.image) {
            const Size is = s.image->size();
            context.drawImage(*s.image, Rect(r.midX() - is.width / 2, r.midY() - is.height / 2, is.width, is.height));
        } else {
            const bool selected = i == shown;
            const Font font = Font::systemFont(kTitleSize, selected ? FontWeight::Semibold : FontWeight::Regular);
            const Color color = selected ? selectedTitleColor.value_or(SystemColor::label()) : titleColor.value_or(SystemColor::label());
            const double lineHeight = font.lineHeight();
            context.drawText(s.title, Rect(r.minX() + 4, r.midY() - lineHeight / 2, r.width() - 8, lineHeight + 2), font, color,
                TextAlignment::Center);
        }
        context.restoreGState();
    }
}

std::string SegmentedControl::visibleText() const
{
    std::string out;
    // Image segments add their title, often empty, so titles A, none and B read as A||B.
    for (const Segment& s : m_segments)
        out += (out.empty() ? "" : "|") + s.title;
    return out;
}

std::string SegmentedControl::debugDetails() const
{
    return View::debugDetails() + " selected=" + std::to_string(m_selected);
}

} // namespace tov
