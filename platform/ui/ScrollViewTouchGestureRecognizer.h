#pragma once

// A scroll view's watcher of fingers: it tells the scroll view when the first
// finger touches it or its content (which stops a deceleration and starts tracking)
// and when the gesture is over, and, while the scroll view delays content touches,
// holds the content's touchesBegan back for 0.15 s (or until the finger lifts), so
// that a drag that starts at once never reaches the content. It never recognises.
// Main thread only; owned by its scroll view, which it calls through callbacks.

#include "platform/ui/GestureRecognizer.h"

#include <functional>

namespace tov {

class ScrollViewTouchGestureRecognizer : public GestureRecognizer {
public:
    // The callbacks get the recogniser; its view is null once the view is going away.
    using Callback = std::function<void(GestureRecognizer&)>;
    static std::shared_ptr<ScrollViewTouchGestureRecognizer> create(Callback onDown, Callback onUp);
    ~ScrollViewTouchGestureRecognizer() override;

    // How long content touches are held back.
    static constexpr double kContentTouchDelay = 0.15;

protected:
    ScrollViewTouchGestureRecognizer() = default;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    void cancelTimer();

    Callback m_onDown;
    Callback m_onUp;
    bool m_down { false };
    uint64_t m_timer { 0 };
};

} // namespace tov
