#pragma once

// Recognises taps: the required number of fingers down and up the required number of
// times, each tap short of 10 points of movement and each next tap starting within
// 0.35 s and 40 points of the first. Discrete: it ends when the last tap lifts.
// Main thread only.

#include "platform/ui/GestureRecognizer.h"

namespace tov {

class TapGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TapGestureRecognizer> create(Action action = {});
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired { 1 };
    int numberOfTouchesRequired { 1 };

    bool isAwaitingMoreTouches() const override;
    bool canPrevent(const GestureRecognizer& other) const override;

protected:
    TapGestureRecognizer() = default;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    void cancelTimer();

    int m_tapsDone { 0 };
    int m_touchesDown { 0 };
    int m_maxTouchesThisTap { 0 };
    Point m_firstLocation;
    Point m_tapStart;
    uint64_t m_timer { 0 };
};

} // namespace tov
