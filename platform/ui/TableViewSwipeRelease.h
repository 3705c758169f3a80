#pragma once

// What a released swipe on a row does: a swipe that opened the row past most of its
// width deletes it; a flick opens or closes the delete button whatever its reveal;
// otherwise the button stays open when more than half of it shows. A cancelled swipe
// always closes. Plain arithmetic; any thread.

namespace tov {

class TableViewSwipeRelease {
public:
    enum class Outcome { Delete,
        Open,
        Close };

    // reveal: how far the row is opened (points); velocity: the swipe's horizontal
    // speed at release (points per second, leftward negative).
    static Outcome outcome(bool ended, double reveal, double velocity, double rowWidth, double deleteButtonWidth);
};

} // namespace tov
