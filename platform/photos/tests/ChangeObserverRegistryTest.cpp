/*
 * Tests how the registry passes photo changes to its observers through a serial queue. Who may
 * hear a change is settled when tell is called, and an observer removed before delivery is still
 * dropped. Delivery is asynchronous, so each test drains the queue with an empty sync before it
 * reads what the observers recorded.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/internal/ChangeObserverRegistry.h"

#include <future>

namespace tov::test {

namespace {

// The inserted identifiers the observer heard, in order.
std::vector<std::string> told(RecordingObserver& observer)
{
    // Observers record on the observer queue while the test reads from its own thread.
    std::lock_guard lock(observer.mutex);
    std::vector<std::string> heard;
    for (const auto& change : observer.changes)
        heard.insert(heard.end(), change.insertedAssetIdentifiers.begin(), change.insertedAssetIdentifiers.end());
    return heard;
}

// A change with a single inserted identifier, which serves as the label told finds it by.
PhotoChange inserted(const std::string& identifier)
{
    PhotoChange change;
    change.insertedAssetIdentifiers.insert(identifier);
    return change;
}

TEST(ChangeObserverRegistry, TellsEachObserverOnceInTheOrderOfTheChanges)
{
    photos::ChangeObserverRegistry registry(DispatchQueue::createSerial("test.observers"));
    auto first = std::make_shared<RecordingObserver>();
    auto second = std::make_shared<RecordingObserver>();
    registry.add(first);
    // Registered twice on purpose: if both registrations counted, first would hear each identifier
    // twice.
    registry.add(first);
    registry.add(second);
    for (const char* identifier : { "a", "b", "c" })
        registry.tell(inserted(identifier));
    registry.observerQueue()->sync([] {});
    const std::vector<std::string> expected { "a", "b", "c" };
    EXPECT_EQ(told(*first), expected);
    EXPECT_EQ(told(*second), expected);
}

TEST(ChangeObserverRegistry, ObserversAreChosenWhenAChangeIsToldAndOneUnregisteredBeforeItsTurnIsSkipped)
{
    auto queue = DispatchQueue::createSerial("test.observers");
    photos::ChangeObserverRegistry registry(queue);
    auto late = std::make_shared<RecordingObserver>();
    auto leaving = std::make_shared<RecordingObserver>();
    std::weak_ptr<RecordingObserver> gone;
    {
        auto temporary = std::make_shared<RecordingObserver>();
        // Once the block ends, only a strong reference inside the registry could keep this
        // observer alive. It also leaves the registry with a dead entry to pass over when changes
        // are told.
        gone = temporary;
        registry.add(temporary);
    }
    registry.add(leaving);
    // The observer queue is held, so the first change's turn comes only after the
    // registrations below.
    std::promise<void> gate;
    // Blocks the serial queue until the gate opens, so nothing told meanwhile can be delivered.
    queue->async([opened = gate.get_future().share()] { opened.wait(); });
    // At this moment leaving is registered and late is not. The next two lines reverse that before
    // delivery, so neither of them hears "first".
    registry.tell(inserted("first"));
    registry.add(late);
    registry.remove(leaving.get());
    gate.set_value();
    // Told after both registrations changed, so late is the one that hears it.
    registry.tell(inserted("second"));
    queue->sync([] {});
    EXPECT_EQ(told(*late), std::vector<std::string> { "second" }) << "registered after the first change was told";
    EXPECT_EQ(told(*leaving), std::vector<std::string> {}) << "unregistered before its turn came";
    EXPECT_TRUE(gone.expired()) << "the registry does not keep an observer alive";
}

} // namespace

} // namespace tov::test
