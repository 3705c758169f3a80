#pragma once

// A window's referee between gesture recognisers and raw touches. For each touch
// event it hands the touches to the recognisers of the hit view and its ancestors
// (deepest first), then to the views' touch handlers. When a recogniser succeeds,
// the others that are not allowed to run with it fail, waiting recognisers whose
// requirements failed go ahead, and the touches' views get touchesCancelled (when
// the recogniser cancels touches). A recogniser that delays touches began holds the
// views' touchesBegan back while it may still recognise. Once every touch has lifted and every engaged
// recogniser has finished, they are all reset for the next gesture.
// Owned by its window; main thread only.

#include "platform/ui/GestureRecognizer.h"

#include <memory>
#include <vector>

namespace tov {

class Event;
class Window;

class GestureArbiter {
public:
    explicit GestureArbiter(Window& window)
        : m_window(window)
    {
    }

    void sendEvent(const Event& event);

    // False while another recogniser is in a continuous gesture that may not share.
    bool mayRecognize(const GestureRecognizer& recognizer) const;
    void recognizerChangedState(GestureRecognizer& recognizer, GestureState previous);
    // A recogniser left its view.
    void forget(const GestureRecognizer& recognizer);

    bool hasEngagedRecognizers() const { return !m_engaged.empty(); }

private:
    static bool simultaneous(GestureRecognizer& a, GestureRecognizer& b);
    void engageRecognizersFor(const std::shared_ptr<Touch>& touch);
    void cancelTouchesOf(GestureRecognizer& recognizer);
    void resolveWaiting();
    void resetIfFinished();
    bool shouldDelay(const Touch& touch) const;
    bool isDelayed(const Touch& touch) const;
    // Hands touchesBegan to the views of held touches whose delaying recognisers
    // have all stopped being possible.
    void flushDelayedTouches();
    void deliverToView(TouchPhase phase, const std::shared_ptr<View>& view, const TouchSet& touches, const Event& event);

    Window& m_window;
    std::vector<std::shared_ptr<GestureRecognizer>> m_engaged;
    std::vector<std::shared_ptr<Touch>> m_activeTouches;
    // Touches whose touchesBegan a recogniser with delaysTouchesBegan holds back.
    std::vector<std::shared_ptr<Touch>> m_delayedTouches;
    const Event* m_currentEvent { nullptr };
    int m_depth { 0 };
};

} // namespace tov
