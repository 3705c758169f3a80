#pragma once

// Recognises a press held still: the required fingers down for minimumPressDuration
// (0.5 s) within allowableMovement (10 points). Continuous: it begins when the time
// is up, changes as the fingers move, ends when they lift. Main thread only.

#include "platform/ui/GestureRecognizer.h"

namespace tov {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<LongPressGestureRecognizer> create(Action action = {});
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration { 0.5 };
    double allowableMovement { 10 };
    int numberOfTouchesRequired { 1 };

protected:
    LongPressGestureRecognizer() = default;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    void cancelTimer();

    Point m_start;
    uint64_t m_timer { 0 };
};

} // namespace tov
