/*
 * Exercises how access to the photo library is asked for, remembered and enforced. Tests set the
 * starting state in the configuration before opening, or change it later through setAuthorization
 * or a prompt with a fixed answer, and then look at the reported status, the fetch results and the
 * errors of changes. Prompts and callbacks arrive asynchronously, so the tests turn the main loop
 * with runMainUntil while they wait.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/AssetCollection.h"

#include <future>

namespace tov::test {

namespace {

class PhotoLibraryAuthorization : public PhotoLibraryTest { };

TEST_F(PhotoLibraryAuthorization, LimitedAccessReadsAuthorizedForLegacyCallersAndLimitedForReadWrite)
{
    configuration.initialAuthorization = AuthorizationStatus::Limited;
    openLibrary();
    // The raw numbers are compared on purpose: they pin the enum's numeric values as well as the
    // mapping. Under limited access the call without an access level reports 3, the same as full
    // access, while asking for ReadWrite reveals 4.
    EXPECT_EQ(static_cast<int>(library->authorizationStatus()), 3);
    EXPECT_EQ(static_cast<int>(library->authorizationStatusForAccessLevel(AccessLevel::ReadWrite)), 4);
    EXPECT_EQ(library->authorizationStatusForAccessLevel(AccessLevel::AddOnly), AuthorizationStatus::Authorized);
}

TEST_F(PhotoLibraryAuthorization, LimitedAccessSeesOnlyAllowedAssetsAndAssetsTheAppCreates)
{
    openLibrary();
    std::string shared = createAsset(writeFixture("shared.png", makePng(4, 4)));
    std::string secret = createAsset(writeFixture("secret.png", makePng(4, 4)));
    // The second argument lists the identifiers that stay visible. The asset left out is still
    // stored, but neither a general fetch nor a fetch by its own identifier returns it.
    ASSERT_FALSE(library->setAuthorization(AuthorizationStatus::Limited, { shared }).isError());

    auto visible = PhotoAsset::fetchAssetsWithOptions();
    ASSERT_EQ(visible.count(), 1u);
    EXPECT_EQ(visible[0]->localIdentifier, shared);
    EXPECT_EQ(PhotoAsset::fetchAssetsWithLocalIdentifiers({ secret }).count(), 0u);
    auto recents = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::SmartAlbumUserLibrary)[0];
    // Album counts go through the same filter as fetches: two assets are stored, one is counted.
    EXPECT_EQ(recents->estimatedAssetCount, 1u);

    std::string created = createAsset(writeFixture("new.png", makePng(4, 4)));
    EXPECT_EQ(PhotoAsset::fetchAssetsWithLocalIdentifiers({ created }).count(), 1u);
    // An asset created under limited access joins the visible set without being listed, so the
    // count is the shared one plus the new one.
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 2u);

    // Full access again: everything shows.
    ASSERT_FALSE(library->setAuthorization(AuthorizationStatus::Authorized).isError());
    // Three are the shared, the secret and the new asset, which shows that limiting access hid the
    // secret one without removing it.
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 3u);
}

TEST_F(PhotoLibraryAuthorization, LimitedStartingStateSharesTheNamedFiles)
{
    openLibrary();
    createAsset(writeFixture("Beach.JPG", makeJpeg(8, 8)));
    createAsset(writeFixture("other.png", makePng(4, 4)));
    configuration.initialAuthorization = AuthorizationStatus::Limited;
    // Differs from the stored name Beach.JPG in case alone, so the match has to ignore case. The
    // files are added during the first opening, and the names are applied at the second.
    configuration.limitedOriginalFilenames = { "beach.jpg" };
    openLibrary();
    auto visible = PhotoAsset::fetchAssetsWithOptions();
    ASSERT_EQ(visible.count(), 1u);
    EXPECT_EQ(visible[0]->valueForKey("filename"), "Beach.JPG");
}

TEST_F(PhotoLibraryAuthorization, ConcurrentRequestsAskOnceAndAllHearTheAnswer)
{
    configuration.initialAuthorization = AuthorizationStatus::NotDetermined;
    openLibrary();
    auto prompt = std::make_shared<FixedAuthorizationPrompt>(AuthorizationAnswer { AuthorizationStatus::Limited, {} });
    // The prompt keeps its reply until the test calls heldReply, which leaves time for all five
    // requests to be pending at once.
    prompt->holdReply = true;
    library->setAuthorizationPrompt(prompt);
    EXPECT_EQ(library->authorizationStatus(), AuthorizationStatus::NotDetermined);
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 0u);

    std::mutex mutex;
    std::vector<AuthorizationStatus> answers;
    // Shared by five requests whose callbacks may run on another thread, hence the lock here and
    // again where the size is polled.
    auto record = [&](AuthorizationStatus status) {
        std::lock_guard lock(mutex);
        answers.push_back(status);
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([&] { library->requestAuthorization(record); });
    for (auto& caller : callers)
        caller.join();
    // The fifth request names an access level while the other four do not, so one and the same
    // answer has to be reported in two ways: four times Authorized and once Limited.
    library->requestAuthorizationForAccessLevel(AccessLevel::ReadWrite, record);
    ASSERT_TRUE(runMainUntil([&] { return prompt->asked == 1; }));
    prompt->heldReply(prompt->answer());
    ASSERT_TRUE(runMainUntil([&] {
        std::lock_guard lock(mutex);
        return answers.size() == 5;
    }));
    EXPECT_EQ(prompt->asked, 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), AuthorizationStatus::Authorized), 4);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), AuthorizationStatus::Limited), 1);

    // Decided now: a later request answers without asking.
    std::promise<AuthorizationStatus> later;
    library->requestAuthorizationForAccessLevel(AccessLevel::ReadWrite, [&](AuthorizationStatus status) { later.set_value(status); });
    // Blocks the main thread without turning its loop, so an already decided status has to be
    // delivered without help from the main loop.
    EXPECT_EQ(later.get_future().get(), AuthorizationStatus::Limited);
    EXPECT_EQ(prompt->asked, 1);
}

TEST_F(PhotoLibraryAuthorization, TheAnswerIsKeptForTheNextStart)
{
    configuration.initialAuthorization = AuthorizationStatus::NotDetermined;
    openLibrary();
    auto prompt = std::make_shared<FixedAuthorizationPrompt>(AuthorizationAnswer { AuthorizationStatus::Denied, {} });
    library->setAuthorizationPrompt(prompt);
    std::atomic<bool> answered { false };
    library->requestAuthorization([&](AuthorizationStatus) { answered = true; });
    ASSERT_TRUE(runMainUntil([&] { return answered.load(); }));
    // The configuration still says NotDetermined at this second opening, so Denied can come only
    // from the stored answer.
    openLibrary();
    EXPECT_EQ(library->authorizationStatus(), AuthorizationStatus::Denied);
}

TEST_F(PhotoLibraryAuthorization, WithoutAPromptNobodyAnswersAndAccessStaysUndetermined)
{
    configuration.initialAuthorization = AuthorizationStatus::NotDetermined;
    openLibrary();
    // Starts at -1, outside the values checked for, so that a callback reporting 0 can be told
    // apart from no callback at all.
    std::atomic<int> status { -1 };
    library->requestAuthorization([&](AuthorizationStatus answer) { status = static_cast<int>(answer); });
    ASSERT_TRUE(runMainUntil([&] { return status >= 0; }));
    EXPECT_EQ(status, 0);
}

TEST_F(PhotoLibraryAuthorization, AChangeWaitedOnFromACompletionCanStillAskForAccess)
{
    configuration.initialAuthorization = AuthorizationStatus::NotDetermined;
    openLibrary();
    auto prompt = std::make_shared<FixedAuthorizationPrompt>(AuthorizationAnswer { AuthorizationStatus::Authorized, {} });
    library->setAuthorizationPrompt(prompt);
    std::string path = writeFixture("a.png", makePng(4, 4));
    std::atomic<bool> done { false };
    std::atomic<bool> succeeded { false };
    // A completion (callback queue) that waits for a change, as album saving does.
    library->callbackQueue()->async([&] {
        succeeded = !library->performChangesAndWait([&] { AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path); }).isError();
        done = true;
    });
    ASSERT_TRUE(runMainUntil([&] { return done.load(); }));
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(prompt->asked, 1);
}

TEST_F(PhotoLibraryAuthorization, ChangesAskFirstAndFailWithoutAccess)
{
    configuration.initialAuthorization = AuthorizationStatus::NotDetermined;
    openLibrary();
    auto prompt = std::make_shared<FixedAuthorizationPrompt>(AuthorizationAnswer { AuthorizationStatus::Denied, {} });
    library->setAuthorizationPrompt(prompt);
    std::string path = writeFixture("a.png", makePng(4, 4));
    auto result = library->performChangesAndWait([&] { AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path); });
    ASSERT_TRUE(result.isError());
    // Denied and Restricted both stop the change but give different error codes, so a caller can
    // tell the user's refusal from a restriction.
    EXPECT_EQ(result.error().code, PhotosErrorCode::AccessUserDenied);
    EXPECT_EQ(prompt->asked, 1);

    ASSERT_FALSE(library->setAuthorization(AuthorizationStatus::Restricted).isError());
    result = library->performChangesAndWait([&] { AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path); });
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().code, PhotosErrorCode::AccessRestricted);
}

} // namespace
} // namespace tov::test
