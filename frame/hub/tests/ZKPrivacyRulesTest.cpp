/*
 * Checks which privacy questions are put to the user, given a region and a system version. The
 * tests override both, then ask the static rules and, for the tracking request, watch a recording
 * presenter to see whether a prompt came up.
 */
#include "frame/hub/ZKPrivacyRules.h"

#include "frame/shell/tests/FrameTestHelpers.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <memory>

TEST(ZKPrivacyRules, TheRegionPicksConsentOrTrackingAndTheSystemVersionPicksWhetherTrackingIsAsked)
{
    struct Case {
        const char* region;
        const char* systemVersion;
        bool consentForm;
        bool trackingAsked;
    };
    // The lower-case "cn" shows that letter case in the region does not matter. 14.4 and 14.5 lie
    // on either side of the version from which tracking is asked.
    const Case cases[] = {
        { "US", "18.0", true, true },
        { "cn", "18.0", false, true },
        { "CN", "14.4", false, false },
        { "DE", "14.5", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.region) + " " + c.systemVersion);
        tov::Locale::setRegionOverride(c.region);
        frametest::setDeviceSettings({ { "system_version", c.systemVersion } });
        EXPECT_EQ(ZKPrivacyRules::isRegionChina(), !c.consentForm);
        EXPECT_EQ(ZKPrivacyRules::shouldShowConsentForm(), c.consentForm);
        EXPECT_EQ(ZKPrivacyRules::shouldRequestAppTrackingAccess(), c.trackingAsked);
    }
}

TEST(ZKPrivacyRules, ASystemWithoutTheTrackingPromptGrantsAtOnceWithoutAsking)
{
    auto presenter = std::make_shared<frametest::RecordingPresenter>();
    tov::PromptPresenter::setDefaultPresenter(presenter);
    frametest::setDeviceSettings({ { "system_version", "13.7" } });
    // Optional, so that an answer that never came can be told from a refusal.
    std::optional<bool> answer;
    ZKPrivacyRules::requestAppTrackingAccess([&](bool authorized) { answer = authorized; });
    // Checked before the run loop moves, so the grant has to arrive within the call itself.
    EXPECT_EQ(answer, true);
    // Gives a prompt scheduled for later the time to appear before the list is checked.
    tov::RunLoop::main().advance(1);
    EXPECT_TRUE(presenter->shown.empty());
    tov::Locale::setRegionOverride("cn");
    EXPECT_TRUE(ZKPrivacyRules::canRequestAds()) << "in \"cn\" nothing is left to ask";
}
