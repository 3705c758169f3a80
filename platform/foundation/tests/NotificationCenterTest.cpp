/*
 * Exercises posting and observing on a fresh center per test: filters by name and sender, the
 * delivering thread, observer lifetime, and changes made during delivery or from other threads. An
 * observer is tied either to an owner object or to a returned token, and ends with it. Blocks run
 * inside the post call, so a log can be read as soon as the post returns.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace tov;

TEST(NotificationCenter, DeliversByNameAndObjectWithUserInfoOnThePostingThread)
{
    auto center = NotificationCenter::create();
    auto sender = std::make_shared<int>(1);
    auto otherSender = std::make_shared<int>(2);
    std::vector<std::string> log;
    auto owner = std::make_shared<int>(0);
    // A null object accepts a post from any sender, whereas the next observer is bound to the
    // address of sender and must stay silent for otherSender.
    center->addObserver(owner, "Changed", nullptr, [&](const Notification& note) { log.push_back("any:" + note.userInfo.at("what").toString()); });
    center->addObserver(owner, "Changed", sender.get(), [&](const Notification& note) { log.push_back("sender:" + std::to_string(*note.objectAs<int>())); });
    // The empty name matches every name, so this observer also hears Other. Its token must be
    // kept, since releasing it ends the observation.
    auto token = center->addObserverForName("", nullptr, [&](const Notification& note) { log.push_back("all:" + note.name); });

    center->postNotificationName("Changed", sender, { { "what", "size" } });
    center->postNotificationName("Changed", otherSender, { { "what", "name" } });
    center->postNotificationName("Other");
    // Within one post, observers are called in the order they were added. The first post reaches
    // all three, the second skips the sender-bound one, and the third reaches only the catch-all.
    EXPECT_EQ(log, (std::vector<std::string> { "any:size", "sender:1", "all:Changed", "any:name", "all:Changed", "all:Other" }));

    std::thread::id deliveredOn;
    auto threadToken = center->addObserverForName("Threaded", nullptr, [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread worker([&] {
        poster = std::this_thread::get_id();
        center->postNotificationName("Threaded");
    });
    // The join orders the worker's writes to both ids before the comparison, so they need no lock.
    worker.join();
    EXPECT_EQ(deliveredOn, poster);
}

TEST(NotificationCenter, ObserverDestroyedBeforeAPostIsNeverCalled)
{
    auto center = NotificationCenter::create();
    struct Screen {
        int* calls;
        void onNote(const Notification&) { ++*calls; }
    };
    int calls = 0;
    auto screen = std::make_shared<Screen>(Screen { &calls });
    Screen* raw = screen.get();
    // The block uses a plain pointer: safe, since it runs only while the owner lives.
    center->addObserver(screen, "Ping", nullptr, [raw](const Notification& note) { raw->onNote(note); });
    auto token = center->addObserverForName("Ping", nullptr, [&](const Notification&) { ++calls; });

    center->postNotificationName("Ping");
    EXPECT_EQ(calls, 2);
    // Ends one observer through its owner and the other through its token. The count must stay at
    // the 2 reached by the first post.
    screen.reset();
    token.reset();
    center->postNotificationName("Ping");
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenter, RemovalDuringDeliveryTakesEffectAtOnceAndAdditionsWaitForTheNextPost)
{
    auto center = NotificationCenter::create();
    std::vector<std::string> log;
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    auto third = std::make_shared<int>(3);
    ObserverToken late;
    // Runs once: it removes itself, then second before its turn, then adds late. The first post
    // thus logs first and third, and the second post logs third and late.
    center->addObserver(first, "Tick", nullptr, [&](const Notification&) {
        log.push_back("first");
        center->removeObserver(first.get()); // itself
        center->removeObserver(second.get(), "Tick"); // one not yet called for this post
        if (!late)
            late = center->addObserverForName("Tick", nullptr, [&](const Notification&) { log.push_back("late"); });
    });
    center->addObserver(second, "Tick", nullptr, [&](const Notification&) { log.push_back("second"); });
    center->addObserver(third, "Tick", nullptr, [&](const Notification&) {
        log.push_back("third");
        // An observer destroyed during delivery by another observer's doing.
        second.reset();
    });

    center->postNotificationName("Tick");
    center->postNotificationName("Tick");
    EXPECT_EQ(log, (std::vector<std::string> { "first", "third", "third", "late" }));
}

TEST(NotificationCenter, ObserversComingAndGoingOnOtherThreadsDuringPostsAreSafe)
{
    auto center = NotificationCenter::create();
    std::atomic<bool> stop { false };
    std::atomic<int> delivered { 0 };
    std::vector<std::thread> churners;
    for (int t = 0; t < 3; ++t) {
        churners.emplace_back([&] {
            while (!stop) {
                auto owner = std::make_shared<std::vector<int>>(16, 7);
                auto* raw = owner.get();
                // Each delivery adds the 7 stored in a living vector, so the total stays a
                // multiple of 7. Reading a vector already freed could break that.
                center->addObserver(owner, "Load", nullptr, [&delivered, raw](const Notification&) { delivered += (*raw)[15]; });
                // Releasing the owner right after registering lets it die while the test thread is
                // in the middle of a post.
                owner.reset();
            }
        });
    }
    for (int i = 0; i < 2000; ++i)
        center->postNotificationName("Load");
    stop = true;
    for (auto& thread : churners)
        thread.join();
    // How many posts meet a living owner depends on timing, and zero is a valid total; only the
    // remainder is fixed.
    EXPECT_EQ(delivered % 7, 0);
}
