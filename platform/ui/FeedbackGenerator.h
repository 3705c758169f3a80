#pragma once

// The base of the haptic feedback generators. This platform has no haptic engine,
// so every call is accepted and does nothing; the classes exist so that code
// written for a phone runs unchanged. Main thread only; held by whoever plays it.

#include <memory>

namespace tov {

class FeedbackGenerator {
public:
    virtual ~FeedbackGenerator() = default;
    // Readies the engine for a coming feedback (nothing to ready here).
    void prepare() { }
};

} // namespace tov
