#pragma once

// Haptic feedback for a collision or a snap into place, in three strengths. Plays
// nothing on this platform (see FeedbackGenerator). Main thread only.

#include "platform/ui/FeedbackGenerator.h"

namespace tov {

enum class ImpactFeedbackStyle { Light,
    Medium,
    Heavy,
    Soft,
    Rigid };

class ImpactFeedbackGenerator : public FeedbackGenerator {
public:
    static std::shared_ptr<ImpactFeedbackGenerator> create(ImpactFeedbackStyle style = ImpactFeedbackStyle::Medium)
    {
        return std::shared_ptr<ImpactFeedbackGenerator>(new ImpactFeedbackGenerator(style));
    }
    ImpactFeedbackStyle style() const { return m_style; }
    void impactOccurred() { }
    void impactOccurredWithIntensity(double) { }

private:
    explicit ImpactFeedbackGenerator(ImpactFeedbackStyle style)
        : m_style(style)
    {
    }
    ImpactFeedbackStyle m_style;
};

} // namespace tov
