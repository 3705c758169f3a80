/*
 * Holds the blocks queued for one transition and moves them through two one-way flags, animations
 * first and completions after, while late blocks skip the queues.
 */
#include "platform/ui/TransitionCoordinator.h"

namespace tov {

std::shared_ptr<TransitionCoordinator> TransitionCoordinator::create(double duration)
{
    return std::shared_ptr<TransitionCoordinator>(new TransitionCoordinator(duration));
}

void TransitionCoordinator::animateAlongsideTransition(std::function<void()> animation, std::function<void()> completion)
{
    if (m_completed) {
        if (animation)
            animation();
        if (completion)
            completion();
        return;
    }
    if (animation) {
        if (m_animationsRan)
            animation();
        else
            m_animations.push_back(std::move(animation));
    }
    if (completion)
        m_completions.push_back(std::move(completion));
}

void TransitionCoordinator::runAnimations()
{
    if (m_animationsRan)
        return;
    m_animationsRan = true;
    // An animation may add more; those run at once through animateAlongsideTransition.
    auto animations = std::move(m_animations);
    m_animations.clear();
    for (auto& animation : animations)
        animation();
}

void TransitionCoordinator::complete()
{
    if (m_completed)
        return;
    // Covers a window that never ran the animations, so no queued completion comes before them.
    runAnimations();
    // Set before the loop below, so a completion that adds a block has it run at once instead of
    // queued in a list already emptied.
    m_completed = true;
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (auto& completion : completions)
        completion();
}

} // namespace tov
