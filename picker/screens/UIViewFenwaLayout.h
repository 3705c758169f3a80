#pragma once

// The frame accessors the picker's screens (and the compression screens) use on any
// view: edges, size, centre and origin, each setter changing only its own value; and
// the little bounce of a check mark or a count badge. Free functions taking the view
// (or layer) first; main thread only.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace FenwaLayout {

double fenwa_left(const tov::View& view);
void setFenwa_left(tov::View& view, double left);
double fenwa_top(const tov::View& view);
void setFenwa_top(tov::View& view, double top);
// Setting the right or bottom edge moves the view; its size stays.
double fenwa_right(const tov::View& view);
void setFenwa_right(tov::View& view, double right);
double fenwa_bottom(const tov::View& view);
void setFenwa_bottom(tov::View& view, double bottom);
double fenwa_width(const tov::View& view);
void setFenwa_width(tov::View& view, double width);
double fenwa_height(const tov::View& view);
void setFenwa_height(tov::View& view, double height);
double fenwa_centerX(const tov::View& view);
void setFenwa_centerX(tov::View& view, double centerX);
double fenwa_centerY(const tov::View& view);
void setFenwa_centerY(tov::View& view, double centerY);
tov::Point fenwa_origin(const tov::View& view);
void setFenwa_origin(tov::View& view, tov::Point origin);
tov::Size fenwa_size(const tov::View& view);
void setFenwa_size(tov::View& view, tov::Size size);

// The bounce: the layer's scale goes to a first value in 0.15 s, to a second in
// 0.15 s, and back to 1 in 0.1 s, each step from where the previous one stands.
// Type 0 (a check mark): 1.15, then 0.92. Type 1 (the grid's count badge): 0.5, then 1.15.
void showOscillatoryAnimationWithLayerType(const std::shared_ptr<tov::Layer>& layer, int type);

}
