#pragma once

// Haptic feedback for the outcome of a task: success, warning or error. Plays
// nothing on this platform (see FeedbackGenerator). Main thread only.

#include "platform/ui/FeedbackGenerator.h"

namespace tov {

enum class NotificationFeedbackType { Success,
    Warning,
    Error };

class NotificationFeedbackGenerator : public FeedbackGenerator {
public:
    static std::shared_ptr<NotificationFeedbackGenerator> create()
    {
        return std::shared_ptr<NotificationFeedbackGenerator>(new NotificationFeedbackGenerator());
    }
    void notificationOccurred(NotificationFeedbackType) { }

private:
    NotificationFeedbackGenerator() = default;
};

} // namespace tov
