/*
 * Reads and changes a view's frame, its subview list and its gestures through free functions. The
 * edge and size setters go through two helpers that copy the frame, replace its origin or its size
 * and set it back, while the centre setters use the view's centre. Access by index relies on
 * viewAtIndex for the range check. The fades capture shared pointers, so their view lives at least
 * as long as the animation callbacks.
 */
#include "frame/ui/ZKViewGeometry.h"

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

namespace ZKViewGeometry {

using tov::Point;
using tov::Rect;
using tov::Size;
using tov::View;

namespace {

// Writes the frame back as a whole, so the size is kept and both coordinates change in one step.
void setFrameOrigin(View& view, double x, double y)
{
    Rect frame = view.frame();
    frame.origin = { x, y };
    view.setFrame(frame);
}

void setFrameSize(View& view, double w, double h)
{
    Rect frame = view.frame();
    frame.size = { w, h };
    view.setFrame(frame);
}

}

float left(const View& view) { return static_cast<float>(view.frame().origin.x); }
float top(const View& view) { return static_cast<float>(view.frame().origin.y); }
float width(const View& view) { return static_cast<float>(view.frame().size.width); }
float height(const View& view) { return static_cast<float>(view.frame().size.height); }
// The sum is made from parts already rounded to single precision, so it can differ slightly from
// the frame's exact edge.
float right(const View& view) { return left(view) + width(view); }
float bottom(const View& view) { return top(view) + height(view); }
float zk_center_x(const View& view) { return static_cast<float>(view.center().x); }
float zk_center_y(const View& view) { return static_cast<float>(view.center().y); }
Size size(const View& view) { return view.frame().size; }
Point postion(const View& view) { return view.frame().origin; }

Point boundsCenter(const View& view)
{
    // The bounds' origin does not enter: bounds of 100 x 60 give (50, 30) wherever they start.
    const Rect bounds = view.bounds();
    return { bounds.size.width / 2, bounds.size.height / 2 };
}

void setLeft(View& view, float value) { setFrameOrigin(view, value, view.frame().origin.y); }
void setTop(View& view, float value) { setFrameOrigin(view, view.frame().origin.x, value); }
// With a width of 80, a right edge of 300 puts the origin at 220. setBottom does the same with the
// height.
void setRight(View& view, float value) { setFrameOrigin(view, value - view.frame().size.width, view.frame().origin.y); }
void setBottom(View& view, float value) { setFrameOrigin(view, view.frame().origin.x, value - view.frame().size.height); }
void setWidth(View& view, float value) { setFrameSize(view, value, view.frame().size.height); }
void setHeight(View& view, float value) { setFrameSize(view, view.frame().size.width, value); }
void setSize(View& view, Size size) { setFrameSize(view, size.width, size.height); }
void setPosition(View& view, Point origin) { setFrameOrigin(view, origin.x, origin.y); }
void setzk_position(View& view, Point origin) { setFrameOrigin(view, origin.x, origin.y); }

void offset(View& view, Point delta)
{
    const Point origin = view.frame().origin;
    setFrameOrigin(view, origin.x + delta.x, origin.y + delta.y);
}

void setzk_center_x(View& view, float value) { view.setCenter({ value, view.center().y }); }
void setzk_center_y(View& view, float value) { view.setCenter({ view.center().x, value }); }

void clearSubviews(View& view)
{
    // A copy: removing changes the list being walked.
    auto subviews = view.subviews();
    for (auto& subview : subviews)
        subview->removeFromSuperview();
}

std::shared_ptr<View> viewAtIndex(const View& view, size_t index)
{
    const auto& subviews = view.subviews();
    // The index is unsigned, so one comparison is enough. kNotFound also falls outside the range,
    // so a result of indexOfView can be passed on unchecked.
    return index < subviews.size() ? subviews[index] : nullptr;
}

void removeViewAtIndex(View& view, size_t index)
{
    if (auto subview = viewAtIndex(view, index))
        subview->removeFromSuperview();
}

// Compares pointers among the direct subviews only; a view deeper in the tree gives kNotFound.
size_t indexOfView(const View& view, const View* subview)
{
    const auto& subviews = view.subviews();
    for (size_t i = 0; i < subviews.size(); ++i) {
        if (subviews[i].get() == subview)
            return i;
    }
    return kNotFound;
}

void replaceViewAtIndex(View& view, const std::shared_ptr<View>& newView, size_t index)
{
    auto old = viewAtIndex(view, index);
    // Checked before anything changes, so a bad index or a null new view leaves the old subview in
    // place.
    if (!old || !newView)
        return;
    newView->setFrame(old->frame());
    // Removal comes before insertion so that the index still fits: with A, B, C and index 1,
    // removing B leaves A, C, and the new view N goes in between. This assumes that N is not
    // already in the list.
    old->removeFromSuperview();
    view.insertSubview(newView, index);
}

void transitionToAddSubview(View& view, const std::shared_ptr<View>& subview, double duration)
{
    // Set before the view is added, so it does not show at full strength ahead of the fade.
    subview->setAlpha(0);
    view.addSubview(subview);
    tov::ViewAnimation::animate(duration, [subview] { subview->setAlpha(1); });
}

void transitionToRemoveFromSuperview(View& view, double duration)
{
    // Both callbacks hold this pointer, so the view outlives a caller that lets go of it during
    // the fade. The view must be owned by a shared pointer, or shared_from_this throws.
    auto strong = view.shared_from_this();
    tov::ViewAnimation::animate(
        duration, [strong] { strong->setAlpha(0); },
        [strong](bool) {
            // Alpha is restored so that the view is visible if it is added again. The flag passed
            // in is ignored, so the view is removed whatever it says.
            strong->setAlpha(1);
            strong->removeFromSuperview();
        });
}

bool pointInsideFrame(const View& view, Point point)
{
    // For a frame at (10, 20) the point (15, 50) becomes (5, 30); the view's own pointInside then
    // decides.
    const Point local { point.x - left(view), point.y - top(view) };
    return view.pointInside(local, nullptr);
}

std::shared_ptr<tov::TapGestureRecognizer> addTapGestureRecognizer(View& view, tov::GestureRecognizer::Action action)
{
    auto recognizer = tov::TapGestureRecognizer::create(std::move(action));
    view.addGestureRecognizer(recognizer);
    return recognizer;
}

std::shared_ptr<tov::LongPressGestureRecognizer> addLongPressGestureRecognizer(View& view, tov::GestureRecognizer::Action action)
{
    auto recognizer = tov::LongPressGestureRecognizer::create(std::move(action));
    view.addGestureRecognizer(recognizer);
    return recognizer;
}

void layoutSubviewsInCenter(View& view)
{
    // The first pass adds up the visible widths, the second places the views. In bounds 300 wide,
    // widths 50 and 70 make 120, so the row starts at 90 and the centres land at 115 and 175. A
    // row wider than the view starts at a negative x and overhangs both sides equally.
    double sum = 0;
    for (const auto& subview : view.subviews()) {
        if (!subview->isHidden())
            sum += subview->frame().size.width;
    }
    double x = (view.bounds().size.width - sum) / 2;
    const double y = view.bounds().size.height / 2;
    for (const auto& subview : view.subviews()) {
        if (subview->isHidden())
            continue;
        const double w = subview->frame().size.width;
        subview->setCenter({ x + w / 2, y });
        x += w;
    }
}

std::string description(const View& view)
{
    std::string text = "<" + view.className() + ": frame = " + tov::toString(view.frame());
    if (view.isHidden())
        text += "; hidden";
    return text + ">";
}

// Writes the view's own line first, then each subview's whole tree in list order.
std::string recursiveDescription(const View& view, const std::string& indent)
{
    std::string text = indent + description(view) + "\n";
    for (const auto& subview : view.subviews())
        text += recursiveDescription(*subview, indent + "  |");
    return text;
}

}
