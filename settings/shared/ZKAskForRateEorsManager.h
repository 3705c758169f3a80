#pragma once

// The rating-prompt gate: lets the rating component ask for a store rating only after
// the user used a core function in this run (saved or shared a result, opened a result
// file again), at most twice per run, and only at calm moments (a tab change, a closed
// file preview). It keeps the run's counters; nothing is persisted.
// One instance for the process (shareInstance); main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZKAskForRateEorsManager : public std::enable_shared_from_this<ZKAskForRateEorsManager> {
public:
    // How many prompts one run lets through.
    static constexpr int64_t kMaximumPromptsPerRun = 2;
    // The use count is cleared this long after a prompt was let through.
    static constexpr double kUseCountResetDelay = 1.5;

    static std::shared_ptr<ZKAskForRateEorsManager> shareInstance();
    // Forgets the shared gate, as a new process would (tests).
    static void resetShareInstance();

    // Full paths of the result files made in this run, in the order the result screens
    // opened; may hold duplicates; never emptied. Callers append to it.
    std::vector<std::string>& lastEditFilePaths() { return m_lastEditFilePaths; }
    int64_t coreFuncUseCount() const { return m_coreFuncUseCount; }
    void setCoreFuncUseCount(int64_t count) { m_coreFuncUseCount = count; }
    int64_t haveAskUserForRateCount() const { return m_haveAskUserForRateCount; }
    void setHaveAskUserForRateCount(int64_t count) { m_haveAskUserForRateCount = count; }

    // Fewer than two prompts so far, the rating component's criteria met (events left
    // aside) and at least one core-function use.
    bool shouldAskUserForRate() const;
    // When shouldAskUserForRate: logs one rating event without deferring (the component
    // may prompt at once) and, 1.5 s later on the main queue, counts the prompt and
    // clears the use count. Answers whether it acted.
    bool showAskUserRateViewIfNeeded();

private:
    ZKAskForRateEorsManager() = default;

    // Main thread only.
    std::vector<std::string> m_lastEditFilePaths;
    int64_t m_coreFuncUseCount { 0 };
    int64_t m_haveAskUserForRateCount { 0 };
};
