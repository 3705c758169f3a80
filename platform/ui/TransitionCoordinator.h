#pragma once

// What a controller hears a size change through (viewWillTransitionToSize): the
// transition's duration and a place to add animations that run alongside it, in the
// same animation block as the window's own change, and completions that run when it
// has ended. Made by the window for one transition; main thread only. Blocks added
// after the transition started run at once (animations) or at its end (completions).

#include <functional>
#include <memory>
#include <vector>

namespace tov {

class TransitionCoordinator {
public:
    static std::shared_ptr<TransitionCoordinator> create(double duration);

    double transitionDuration() const { return m_duration; }
    bool isAnimated() const { return m_duration > 0; }
    bool isCompleted() const { return m_completed; }

    void animateAlongsideTransition(std::function<void()> animation, std::function<void()> completion = {});

    // For the window that drives the transition: runs the alongside animations (inside
    // its animation block), then, once, the completions.
    void runAnimations();
    void complete();

private:
    explicit TransitionCoordinator(double duration)
        : m_duration(duration)
    {
    }

    double m_duration;
    bool m_animationsRan { false };
    bool m_completed { false };
    std::vector<std::function<void()>> m_animations;
    std::vector<std::function<void()>> m_completions;
};

} // namespace tov
