#pragma once

// Haptic feedback for a changed selection (a picker's tick). Plays nothing on this
// platform (see FeedbackGenerator). Main thread only.

#include "platform/ui/FeedbackGenerator.h"

namespace tov {

class SelectionFeedbackGenerator : public FeedbackGenerator {
public:
    static std::shared_ptr<SelectionFeedbackGenerator> create()
    {
        return std::shared_ptr<SelectionFeedbackGenerator>(new SelectionFeedbackGenerator());
    }
    void selectionChanged() { }

private:
    SelectionFeedbackGenerator() = default;
};

} // namespace tov
