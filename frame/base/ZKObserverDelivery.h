#pragma once

// How the engines that work off the main thread tell their observers: a hop to the
// main queue, a snapshot of the observers there, then one main-queue turn per
// observer holding it weakly (one freed meanwhile is skipped). So calls reach
// observers in registration order, each in its own turn, and an observer may add or
// remove observers, or start work, from a call. Callable from any thread.

#include "platform/foundation/DispatchQueue.h"

#include <functional>
#include <memory>

template <typename Subject, typename Observer>
void zkDeliverToObserversOnMain(const std::shared_ptr<Subject>& subject, std::function<void(Observer&, const std::shared_ptr<Subject>&)> call)
{
    tov::DispatchQueue::main()->async([subject, call = std::move(call)] {
        for (const auto& observer : subject->observers()) {
            std::weak_ptr<Observer> weak = observer;
            tov::DispatchQueue::main()->async([subject, weak, call] {
                if (auto strong = weak.lock())
                    call(*strong, subject);
            });
        }
    });
}
