/*
 * Reads and sets a view's edges, size and centre, and plays a three-step scale bounce on a layer.
 * The edge, origin and size setters go through changeFrame, while the centre setters keep the
 * other coordinate and set the view's centre. In the bounce the completion of one step starts the
 * next, and the layer is held only weakly between steps.
 */
#include "picker/screens/UIViewFenwaLayout.h"

#include "platform/graphics/AffineTransform.h"
#include "platform/ui/ViewAnimation.h"

#include <functional>
#include <utility>
#include <vector>

namespace FenwaLayout {

namespace {

void changeFrame(tov::View& view, const std::function<void(tov::Rect&)>& change)
{
    // Works on a copy and sets it back whole, so the parts that change leaves alone keep their
    // values.
    tov::Rect frame = view.frame();
    change(frame);
    view.setFrame(frame);
}

// Runs the scale steps one after the other, each as its own animation.
void runScaleSteps(std::weak_ptr<tov::Layer> weakLayer, std::vector<std::pair<double, double>> steps, size_t index)
{
    // The chain ends here when the layer is gone or when the last completion arrives with index
    // equal to the number of steps.
    auto layer = weakLayer.lock();
    if (!layer || index >= steps.size())
        return;
    const auto [duration, scale] = steps[index];
    // The change block refers to locals, so it relies on animate running it before returning; the
    // completion runs later and therefore takes copies. It ignores its flag, so an interrupted
    // step still leads on to the final scale.
    tov::ViewAnimation::animate(
        duration, [&] { layer->setTransform(tov::AffineTransform::makeScale(scale, scale)); },
        [weakLayer, steps, index](bool) { runScaleSteps(weakLayer, steps, index + 1); });
}

}

double fenwa_left(const tov::View& view) { return view.frame().origin.x; }
void setFenwa_left(tov::View& view, double left)
{
    changeFrame(view, [&](tov::Rect& f) { f.origin.x = left; });
}
double fenwa_top(const tov::View& view) { return view.frame().origin.y; }
void setFenwa_top(tov::View& view, double top)
{
    changeFrame(view, [&](tov::Rect& f) { f.origin.y = top; });
}
double fenwa_right(const tov::View& view) { return view.frame().origin.x + view.frame().size.width; }
void setFenwa_right(tov::View& view, double right)
{
    // Only the origin moves: a view 40 wide with right set to 100 gets x 60.
    changeFrame(view, [&](tov::Rect& f) { f.origin.x = right - f.size.width; });
}
double fenwa_bottom(const tov::View& view) { return view.frame().origin.y + view.frame().size.height; }
void setFenwa_bottom(tov::View& view, double bottom)
{
    changeFrame(view, [&](tov::Rect& f) { f.origin.y = bottom - f.size.height; });
}
double fenwa_width(const tov::View& view) { return view.frame().size.width; }
void setFenwa_width(tov::View& view, double width)
{
    changeFrame(view, [&](tov::Rect& f) { f.size.width = width; });
}
double fenwa_height(const tov::View& view) { return view.frame().size.height; }
void setFenwa_height(tov::View& view, double height)
{
    changeFrame(view, [&](tov::Rect& f) { f.size.height = height; });
}
double fenwa_centerX(const tov::View& view) { return view.center().x; }
void setFenwa_centerX(tov::View& view, double centerX) { view.setCenter({ centerX, view.center().y }); }
double fenwa_centerY(const tov::View& view) { return view.center().y; }
void setFenwa_centerY(tov::View& view, double centerY) { view.setCenter({ view.center().x, centerY }); }
tov::Point fenwa_origin(const tov::View& view) { return view.frame().origin; }
void setFenwa_origin(tov::View& view, tov::Point origin)
{
    changeFrame(view, [&](tov::Rect& f) { f.origin = origin; });
}
tov::Size fenwa_size(const tov::View& view) { return view.frame().size; }
void setFenwa_size(tov::View& view, tov::Size size)
{
    changeFrame(view, [&](tov::Rect& f) { f.size = size; });
}

void showOscillatoryAnimationWithLayerType(const std::shared_ptr<tov::Layer>& layer, int type)
{
    if (!layer)
        return;
    // Any type but 0 takes the second pair. The scales are absolute, not multiplied: after 1.15
    // the value 0.92 leaves the layer at 0.92, and the closing 1.0 restores its size.
    const double first = type == 0 ? 1.15 : 0.5;
    const double second = type == 0 ? 0.92 : 1.15;
    runScaleSteps(layer, { { 0.15, first }, { 0.15, second }, { 0.1, 1.0 } }, 0);
}

}
