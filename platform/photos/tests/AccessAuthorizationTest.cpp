/*
 * Tests how AccessAuthorization reads a status at each access level and in what order callers hear
 * the answer when several ask at once. The store step handed to create belongs to the test, which
 * can therefore hold an answer back or count how often one is stored. Callbacks arrive on a serial
 * queue, so the tests wait for them or drain that queue before checking.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/internal/AccessAuthorization.h"

namespace tov::test {

namespace {

using photos::AccessAuthorization;

// One row of the table: the status held, the level asked about (or none) and the status that such
// a caller should read.
struct LevelCase {
    AuthorizationStatus status;
    std::optional<AccessLevel> level;
    AuthorizationStatus reads;
};

TEST(AccessAuthorization, EachAccessLevelReadsLimitedAccessItsOwnWay)
{
    // Limited shows as Limited only to a ReadWrite caller; with AddOnly or no level it reads as
    // Authorized. The Denied and Authorized rows check that those statuses pass through unchanged.
    const LevelCase cases[] = {
        { AuthorizationStatus::Limited, std::nullopt, AuthorizationStatus::Authorized },
        { AuthorizationStatus::Limited, AccessLevel::AddOnly, AuthorizationStatus::Authorized },
        { AuthorizationStatus::Limited, AccessLevel::ReadWrite, AuthorizationStatus::Limited },
        { AuthorizationStatus::Denied, AccessLevel::ReadWrite, AuthorizationStatus::Denied },
        { AuthorizationStatus::Authorized, std::nullopt, AuthorizationStatus::Authorized },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessAuthorization::statusForLevel(c.status, c.level), c.reads) << static_cast<int>(c.status);
}

// Records what the owner's store step is handed and lets the test say when it is kept.
struct HeldStore {
    std::mutex mutex;
    std::vector<AuthorizationAnswer> answers;
    // Tells the owner that the answer has been kept. It stays null until the store step has run,
    // which is what the test waits for.
    std::function<void()> kept;
};

TEST(AccessAuthorization, OneQuestionForEveryCallerAndTheQueuedHearOnlyOnceTheAnswerIsKept)
{
    auto store = std::make_shared<HeldStore>();
    auto callbacks = DispatchQueue::createSerial("test.access.callbacks");
    auto access = AccessAuthorization::create(callbacks, [store](const AuthorizationAnswer& answer, std::function<void()> kept) {
        std::lock_guard lock(store->mutex);
        store->answers.push_back(answer);
        // Put aside instead of called: this is what keeps the queued callers waiting.
        store->kept = std::move(kept);
    });
    auto prompt = std::make_shared<FixedAuthorizationPrompt>(AuthorizationAnswer { AuthorizationStatus::Limited, { "a" } });
    access->setAuthorizationPrompt(prompt);

    std::mutex mutex;
    std::vector<std::pair<int, AuthorizationStatus>> heard;
    auto hear = [&](int who) {
        // who is captured by value because it is hear's parameter and is gone by the time the
        // callback runs; mutex and heard live as long as the test.
        return [&, who](AuthorizationStatus status) {
            std::lock_guard lock(mutex);
            heard.emplace_back(who, status);
        };
    };
    // Callers 0 and 1 are queued, while the extra true makes caller 2 the direct one, who need not
    // wait for the answer to be kept.
    access->request(std::nullopt, hear(0));
    access->request(AccessLevel::ReadWrite, hear(1));
    access->request(AccessLevel::ReadWrite, hear(2), true);
    ASSERT_TRUE(runMainUntil([&] {
        std::lock_guard lock(store->mutex);
        return store->kept != nullptr;
    }));
    EXPECT_EQ(prompt->asked, 1);
    // The new status can already be read although kept has not been called.
    EXPECT_EQ(access->status(AccessLevel::ReadWrite), AuthorizationStatus::Limited);
    // An empty sync on a serial queue returns after the callbacks queued before it, so the count
    // below is settled and not an early glimpse.
    callbacks->sync([] {});
    {
        std::lock_guard lock(mutex);
        // Only the direct caller has heard; the rest wait for the answer to be kept.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], std::make_pair(2, AuthorizationStatus::Limited));
    }
    store->kept();
    callbacks->sync([] {});
    std::lock_guard lock(mutex);
    // The queued callers follow in the order they asked. Caller 0 gave no level and so hears
    // Authorized for the same Limited answer.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1], std::make_pair(0, AuthorizationStatus::Authorized));
    EXPECT_EQ(heard[2], std::make_pair(1, AuthorizationStatus::Limited));
    ASSERT_EQ(store->answers.size(), 1u);
    EXPECT_EQ(store->answers[0].allowedIdentifiers, std::set<std::string> { "a" });
}

TEST(AccessAuthorization, WithoutAPromptTheCallersHearNotDeterminedAndNothingIsStored)
{
    std::atomic<int> stored { 0 };
    auto callbacks = DispatchQueue::createSerial("test.access.callbacks");
    auto access = AccessAuthorization::create(callbacks, [&](const AuthorizationAnswer&, std::function<void()> kept) {
        // This store step would confirm at once, so the zero checked below means that it was not
        // called at all.
        ++stored;
        kept();
    });
    std::atomic<int> notDetermined { 0 };
    for (int i = 0; i < 3; ++i) {
        access->request(AccessLevel::ReadWrite, [&](AuthorizationStatus status) {
            if (status == AuthorizationStatus::NotDetermined)
                ++notDetermined;
        });
    }
    // All three callbacks are awaited first, so the checks below look at finished requests.
    ASSERT_TRUE(runMainUntil([&] { return notDetermined.load() == 3; }));
    EXPECT_EQ(stored.load(), 0);
    EXPECT_EQ(access->status(std::nullopt), AuthorizationStatus::NotDetermined);
    EXPECT_FALSE(access->canRead());
}

} // namespace

} // namespace tov::test
