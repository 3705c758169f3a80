/*
 * Checks which callbacks a list reaches when entries are removed, added or lose their owner around
 * a notification. Each callback appends its name to a log passed through notify, so the log shows
 * who was called and in which order. The removal rule matters only for an entry removed midway
 * whose owner still lives.
 */
#include "platform/foundation/ObserverList.h"

#include <gtest/gtest.h>

#include <string>

using namespace tov;

namespace {

struct Owner {
    std::string name;
};

using List = ObserverList<int, std::vector<std::string>&>;

// The list does not keep the owner alive, so the caller must hold the returned pointer for as long
// as the entry should be called. The extra step runs after the name is logged and may change the
// list during delivery.
std::shared_ptr<Owner> addLogging(List& list, const std::string& name, std::function<void()> extra = {})
{
    auto owner = std::make_shared<Owner>(Owner { name });
    list.add(owner, 0, [name, extra](std::vector<std::string>& log) {
        log.push_back(name);
        if (extra)
            extra();
    });
    return owner;
}

// The filter takes the int an entry was added with, 0 for all entries here, and lets it through.
auto everyone = [](int) { return true; };

} // namespace

TEST(ObserverList, EachRemovalRuleDecidesWhetherTheCurrentNotificationReachesARemovedEntry)
{
    struct Case {
        RemovalRule rule;
        std::vector<std::string> first;
        std::vector<std::string> second;
    } cases[] = {
        { RemovalRule::SkipsRemoved, { "a" }, { "a", "late" } },
        { RemovalRule::DeliversCurrent, { "a", "b" }, { "a", "late" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.rule));
        List list(c.rule);
        std::shared_ptr<Owner> b;
        std::shared_ptr<Owner> late;
        // In the first round b is set, so this step removes it and adds late; the reset makes the
        // second round return early, so late is added only once. The first log is then "a" or "a",
        // "b" depending on the rule, and late is heard from the second round on.
        auto a = addLogging(list, "a", [&] {
            if (!b)
                return;
            list.removeAll(b.get());
            b.reset();
            late = addLogging(list, "late");
        });
        // Held alive by the test after its removal, so only the rule decides.
        auto keptB = b = addLogging(list, "b");
        std::vector<std::string> log;
        list.notify(everyone, log);
        EXPECT_EQ(log, c.first);
        log.clear();
        list.notify(everyone, log);
        EXPECT_EQ(log, c.second);
    }
}

TEST(ObserverList, AnEntryWhoseOwnerIsGoneIsNeverCalledUnderEitherRule)
{
    for (RemovalRule rule : { RemovalRule::SkipsRemoved, RemovalRule::DeliversCurrent }) {
        SCOPED_TRACE(int(rule));
        List list(rule);
        std::shared_ptr<Owner> b;
        auto a = addLogging(list, "a", [&] { b.reset(); });
        b = addLogging(list, "b");
        auto c = addLogging(list, "c");
        std::vector<std::string> log;
        list.notify(everyone, log);
        EXPECT_EQ(log, (std::vector<std::string> { "a", "c" }));
        // The entry with the dead owner no longer counts, and c behind it was still reached.
        EXPECT_EQ(list.size(), 2u);
        EXPECT_FALSE(list.contains(b.get()));
        EXPECT_TRUE(list.contains(c.get()));
    }
}

TEST(ObserverList, ASnapshotDeliveredLaterReachesOnlyTheEntriesChosenAndStillRegistered)
{
    List list;
    auto a = addLogging(list, "a");
    auto b = addLogging(list, "b");
    // Fixes the candidates as a and b. late is added afterwards and a is removed before delivery,
    // which leaves b alone.
    auto snapshot = list.snapshot(everyone);
    auto late = addLogging(list, "late");
    list.removeAll(a.get());
    std::vector<std::string> log;
    list.notifySnapshot(snapshot, log);
    EXPECT_EQ(log, (std::vector<std::string> { "b" }));
}
