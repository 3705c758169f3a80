#pragma once

// The view category every screen lays itself out with: a view's frame read and set by
// edge, size and centre (single-precision values, as the screens compute them), the
// subviews by index, fading a subview in or out, hit testing in the superview's
// coordinates, tap and long-press recognisers in one call, a row of subviews centred
// as one, and a text dump of the tree. Main thread only, like the views themselves.

#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizer.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <string>

namespace tov {
class LongPressGestureRecognizer;
class TapGestureRecognizer;
class View;
}

namespace ZKViewGeometry {

// What indexOfView answers for a view that is not a subview.
inline constexpr size_t kNotFound = std::numeric_limits<size_t>::max();

float left(const tov::View& view);
float top(const tov::View& view);
float width(const tov::View& view);
float height(const tov::View& view);
// left + width, top + height.
float right(const tov::View& view);
float bottom(const tov::View& view);
float zk_center_x(const tov::View& view);
float zk_center_y(const tov::View& view);
tov::Size size(const tov::View& view);
tov::Point postion(const tov::View& view);
// Half the bounds' width and height.
tov::Point boundsCenter(const tov::View& view);

// Each moves or resizes the frame, keeping what it does not name: setRight keeps the
// width and moves the origin so that the right edge is at the value.
void setLeft(tov::View& view, float value);
void setTop(tov::View& view, float value);
void setRight(tov::View& view, float value);
void setBottom(tov::View& view, float value);
void setWidth(tov::View& view, float value);
void setHeight(tov::View& view, float value);
void setSize(tov::View& view, tov::Size size);
void setPosition(tov::View& view, tov::Point origin);
void setzk_position(tov::View& view, tov::Point origin);
void offset(tov::View& view, tov::Point delta);
void setzk_center_x(tov::View& view, float value);
void setzk_center_y(tov::View& view, float value);

void clearSubviews(tov::View& view);
// Null (or nothing removed) for an index out of range.
std::shared_ptr<tov::View> viewAtIndex(const tov::View& view, size_t index);
void removeViewAtIndex(tov::View& view, size_t index);
size_t indexOfView(const tov::View& view, const tov::View* subview);
// The new view takes the frame and the place of the subview at index, which is removed.
void replaceViewAtIndex(tov::View& view, const std::shared_ptr<tov::View>& newView, size_t index);

// Adds subview with alpha 0 and animates it to 1.
void transitionToAddSubview(tov::View& view, const std::shared_ptr<tov::View>& subview, double duration);
// Animates alpha to 0; when done, alpha back to 1 and the view leaves its superview.
void transitionToRemoveFromSuperview(tov::View& view, double duration);

// Whether a point in the superview's coordinates lies inside the view.
bool pointInsideFrame(const tov::View& view, tov::Point point);

std::shared_ptr<tov::TapGestureRecognizer> addTapGestureRecognizer(tov::View& view, tov::GestureRecognizer::Action action);
std::shared_ptr<tov::LongPressGestureRecognizer> addLongPressGestureRecognizer(tov::View& view,
    tov::GestureRecognizer::Action action);
// The target forms hold the target weakly, like the platform's target-action pairs.
template <typename T>
std::shared_ptr<tov::TapGestureRecognizer> addTapGestureRecognizerForAction(tov::View& view, const std::shared_ptr<T>& target,
    void (T::*method)(tov::GestureRecognizer&))
{
    std::weak_ptr<T> weak = target;
    return addTapGestureRecognizer(view, [weak, method](tov::GestureRecognizer& recognizer) {
        if (auto strong = weak.lock())
            ((*strong).*method)(recognizer);
    });
}
template <typename T>
std::shared_ptr<tov::LongPressGestureRecognizer> addLongPressGestureRecognizerForAction(tov::View& view,
    const std::shared_ptr<T>& target, void (T::*method)(tov::GestureRecognizer&))
{
    std::weak_ptr<T> weak = target;
    return addLongPressGestureRecognizer(view, [weak, method](tov::GestureRecognizer& recognizer) {
        if (auto strong = weak.lock())
            ((*strong).*method)(recognizer);
    });
}

// Centres the visible subviews as one horizontal row; hidden ones keep their place
// and take no room.
void layoutSubviewsInCenter(tov::View& view);

// One line per view ("<indent><description>\n"), each level's indent being its
// parent's plus "  |".
std::string recursiveDescription(const tov::View& view, const std::string& indent = {});
// "<ClassName: frame = {{x, y}, {w, h}}>" with "; hidden" when hidden.
std::string description(const tov::View& view);

}
