/*
 * Follows advertising consent from an unknown status, through an update, to the form and the
 * user's choice. An update decides whether a form is required, the form is shown through a
 * recording presenter, and the chosen button settles both the status and whether personalised ads
 * are accepted. Updates and forms answer through the main run loop, so the tests advance it before
 * reading results. The status is stored on the device and survives the replacement of the shared
 * instance.
 */
#include "platform/services/ConsentInformation.h"
#include "platform/services/ConsentForm.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// The flag tells a completion without an error from one that has not run yet; the error alone
// could not.
struct Answer {
    bool called { false };
    std::optional<Error> error;
};

class ConsentTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::setDeviceSettings({ { "network", "wifi" } });
        presenter = test::RecordingPresenter::create();
        consent()->setPresenter(presenter);
    }
    // Looked up on each use and not stored, because resetSharedInstance() replaces the object and
    // a kept pointer would go on using the old one.
    static std::shared_ptr<ConsentInformation> consent() { return ConsentInformation::sharedInstance(); }

    // Runs an update to its end (latency 0.5 s).
    Answer update(ConsentRequestParameters parameters = {})
    {
        // A local is enough here, since the update has finished by the time the loop has advanced.
        Answer answer;
        consent()->requestConsentInfoUpdate(parameters, [&answer](std::optional<Error> error) {
            answer.called = true;
            answer.error = std::move(error);
        });
        RunLoop::main().advance(1);
        EXPECT_TRUE(answer.called);
        return answer;
    }
    // Does not run the loop, so a test can look at the state before the form loads or the user
    // chooses. The returned pointer stays valid for the whole test, because the fixture's list
    // shares ownership of the answer.
    Answer* presentForm(std::shared_ptr<ViewController> from = nullptr)
    {
        auto answer = std::make_shared<Answer>();
        answers.push_back(answer);
        ConsentForm::loadAndPresentIfRequired(std::move(from), [answer](std::optional<Error> error) {
            answer->called = true;
            answer->error = std::move(error);
        });
        return answer.get();
    }

    std::shared_ptr<test::RecordingPresenter> presenter;
    std::vector<std::shared_ptr<Answer>> answers;
};

} // namespace

TEST_F(ConsentTest, AcceptedConsentIsKeptAcrossARelaunchAndNeedsNoSecondForm)
{
    EXPECT_EQ(consent()->consentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(update().error);
    EXPECT_EQ(consent()->consentStatus(), ConsentStatus::Required) << "a form is required by default";
    EXPECT_FALSE(consent()->canRequestAds());

    Answer* form = presentForm();
    // Loading the form takes time too; only after this is there a sheet whose button can be
    // chosen.
    RunLoop::main().advance(1);
    ASSERT_EQ(presenter->openCount(), 1u);
    EXPECT_EQ(presenter->lastRequest()->kind, PromptRequest::Kind::Sheet);
    EXPECT_FALSE(form->called) << "the form waits for the user";
    presenter->choose("Consent");
    EXPECT_TRUE(form->called);
    EXPECT_FALSE(form->error);
    EXPECT_EQ(consent()->consentStatus(), ConsentStatus::Obtained);
    EXPECT_TRUE(consent()->canRequestAds());
    EXPECT_TRUE(consent()->personalizedAdsAccepted());

    // Stands for a relaunch: memory is dropped and the stored answer stays. The new instance knows
    // no presenter, so it is set again.
    ConsentInformation::resetSharedInstance();
    consent()->setPresenter(presenter);
    EXPECT_EQ(consent()->consentStatus(), ConsentStatus::Obtained) << "read back from the device";
    EXPECT_TRUE(consent()->canRequestAds()) << "answered before any update";
    EXPECT_FALSE(update().error);
    EXPECT_EQ(consent()->consentStatus(), ConsentStatus::Obtained) << "an update keeps obtained consent";
    Answer* second = presentForm();
    EXPECT_FALSE(second->called) << "completions never run inside the call";
    RunLoop::main().advance(1);
    EXPECT_TRUE(second->called);
    EXPECT_EQ(presenter->shown.size(), 1u) << "no second form";
}

// The status only says that the user has answered. Whether the answer was yes is told by
// personalizedAdsAccepted() alone.
TEST_F(ConsentTest, DecliningAlsoObtainsConsentButWithoutPersonalisedAds)
{
    update();
    presentForm();
    RunLoop::main().advance(1);
    presenter->choose("Do not consent");
    EXPECT_EQ(consent()->consentStatus(), ConsentStatus::Obtained);
    EXPECT_TRUE(consent()->canRequestAds());
    EXPECT_FALSE(consent()->personalizedAdsAccepted());
}

TEST_F(ConsentTest, WhetherAFormIsRequiredComesFromTheDeviceSettings)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        ConsentRequestParameters parameters;
        ConsentStatus status;
        PrivacyOptionsRequirementStatus privacyOptions;
    };
    // A user under the age of consent needs no form even though the settings do not say so: the
    // parameter alone turns the default of required into not required.
    const Case cases[] = {
        { "default", {}, {}, ConsentStatus::Required, PrivacyOptionsRequirementStatus::Required },
        { "required", { { "consent_form_required", "true" } }, {}, ConsentStatus::Required, PrivacyOptionsRequirementStatus::Required },
        { "not required", { { "consent_form_required", "false" } }, {}, ConsentStatus::NotRequired, PrivacyOptionsRequirementStatus::NotRequired },
        { "under the age of consent", {}, { true }, ConsentStatus::NotRequired, PrivacyOptionsRequirementStatus::NotRequired },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = c.settings;
        settings["network"] = "wifi";
        test::setDeviceSettings(settings);
        // Clears the status left by the previous row, so that each row begins as unknown.
        consent()->reset();
        EXPECT_EQ(consent()->privacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::Unknown);
        update(c.parameters);
        EXPECT_EQ(consent()->consentStatus(), c.status);
        // Ads may be requested without any form when none is required, but not while a required
        // one is unanswered.
        EXPECT_EQ(consent()->canRequestAds(), c.status == ConsentStatus::NotRequired);
        EXPECT_EQ(consent()->privacyOptionsRequirementStatus(), c.privacyOptions);
        Answer* form = presentForm();
        RunLoop::main().advance(1);
        EXPECT_EQ(presenter->openCount(), c.status == ConsentStatus::Required ? 1u : 0u);
        // Answering closes the form, so the next row starts with none open. Where no form was
        // needed, the completion runs by itself.
        if (presenter->openCount())
            presenter->choose("Consent");
        EXPECT_TRUE(form->called);
    }
}

TEST_F(ConsentTest, AFailedUpdateReportsItsErrorAndKeepsTheStoredStatus)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
    };
    // Both rows give the same network error, whether the failure is simulated or the device is
    // offline.
    const Case cases[] = {
        { "simulated failure", { { "network", "wifi" }, { "consent_update_fails", "true" } } },
        { "offline", { { "network", "none" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::setDeviceSettings(c.settings);
        Answer answer = update();
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->domain, kConsentErrorDomain);
        EXPECT_EQ(answer.error->code, static_cast<int64_t>(ConsentErrorCode::Network));
        // No update has succeeded in this test, so the stored status is still unknown and a
        // failure must not turn it into anything else.
        EXPECT_EQ(consent()->consentStatus(), ConsentStatus::Unknown);
        EXPECT_FALSE(consent()->isConsentFormAvailable());
    }
}

TEST_F(ConsentTest, AFormThatCannotBeLoadedOrShownReportsAnErrorAndLeavesConsentRequired)
{
    // One update serves all the rows: none of the failures below changes the status, so it remains
    // required throughout.
    update();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        ConsentErrorCode code;
    };
    // Stays null in the first two rows, which present from no particular screen. Only the last row
    // creates one.
    std::shared_ptr<ViewController> screen;
    const Case cases[] = {
        { "load fails", [] { test::setDeviceSettings({ { "network", "wifi" }, { "consent_form_load_fails", "1" } }); }, ConsentErrorCode::FormUnavailable },
        { "no presenter", [this] { presenter->failure = "no window"; }, ConsentErrorCode::FormPresentation },
        { "screen closed while loading", [&screen] { screen = ViewController::create(); }, ConsentErrorCode::FormPresentation },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous row arranged, so that each failure has a single cause.
        test::setDeviceSettings({ { "network", "wifi" } });
        presenter->failure.clear();
        c.arrange();
        Answer* form = presentForm(screen);
        // Drops the test's own reference while the form is still loading. The expected error shows
        // that loading does not keep the screen alive, and that a screen which has gone is not
        // treated like one that was never given.
        screen.reset();
        RunLoop::main().advance(1);
        ASSERT_TRUE(form->called);
        ASSERT_TRUE(form->error);
        EXPECT_EQ(form->error->code, static_cast<int64_t>(c.code));
        EXPECT_EQ(consent()->consentStatus(), ConsentStatus::Required);
        EXPECT_EQ(presenter->openCount(), 0u);
    }
}

TEST_F(ConsentTest, PrivacyOptionsFormLetsTheUserChangeTheAnswer)
{
    Answer* early = nullptr;
    {
        // Written out because presentForm() goes through the other entry point, which shows a form
        // only if one is required.
        auto answer = std::make_shared<Answer>();
        answers.push_back(answer);
        early = answer.get();
        ConsentForm::presentPrivacyOptionsForm(nullptr, [answer](std::optional<Error> error) {
            answer->called = true;
            answer->error = std::move(error);
        });
        RunLoop::main().advance(1);
    }
    ASSERT_TRUE(early->error) << "not before an update";
    EXPECT_EQ(early->error->code, static_cast<int64_t>(ConsentErrorCode::NoInformation));

    update();
    presentForm();
    RunLoop::main().advance(1);
    presenter->choose("Consent");
    // The completion may be null. The form opens although consent has already been obtained, which
    // is what sets it apart from the form shown only if required.
    ConsentForm::presentPrivacyOptionsForm(nullptr, nullptr);
    RunLoop::main().advance(1);
    ASSERT_EQ(presenter->openCount(), 1u);
    EXPECT_EQ(presenter->lastRequest()->title, "Privacy options");
    presenter->choose("Do not consent");
    EXPECT_EQ(consent()->consentStatus(), ConsentStatus::Obtained);
    // The later choice replaces the earlier one: the status stays obtained, while personalised ads
    // go from accepted to declined.
    EXPECT_FALSE(consent()->personalizedAdsAccepted());
}
