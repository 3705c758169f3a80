#include "platform/ui/TableViewSwipeRelease.h"

namespace tov {

namespace {

// A swipe that opens the row further than this share of its width deletes it.
constexpr double kFullSwipeFraction = 0.6;
// A swipe released faster than this (points per second) opens or closes the row.
constexpr double kSwipeFlickVelocity = 300;

} // namespace

TableViewSwipeRelease::Outcome TableViewSwipeRelease::outcome(bool ended, double reveal, double velocity, double rowWidth,
    double deleteButtonWidth)
{
    if (!ended)
        return Outcome::Close;
    if (reveal > rowWidth * kFullSwipeFraction)
        return Outcome::Delete;
    const bool open = velocity < -kSwipeFlickVelocity || (velocity <= kSwipeFlickVelocity && reveal > deleteButtonWidth / 2);
    return open ? Outcome::Open : Outcome::Close;
}

} // namespace tov
