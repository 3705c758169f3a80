/*
 * Checks who is told of a notification, in what order, and how observer lifetime affects it.
 * Manager turns one progress call into a callback on the registered observers, and each Recorder
 * appends its name to a log owned by the test, so the log shows both recipients and order. The
 * onProgress hook lets a test change the list or release observers in the middle of a
 * notification. Registration does not keep an observer alive, so the tests hold their own shared
 * pointers.
 */
#include "frame/base/ZKObservable.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class ProgressObserver {
public:
    virtual ~ProgressObserver() = default;
    // Optional callback: the default does nothing.
    virtual void managerDidProgress(float) { }
};

class Manager : public ZKObservable<ProgressObserver> {
public:
    void progress(float value)
    {
        notify([value](ProgressObserver& observer) { observer.managerDidProgress(value); });
    }
};

class Recorder : public ProgressObserver {
public:
    // The log is kept by reference and must outlive the recorder, which is why the tests declare
    // it first.
    Recorder(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void managerDidProgress(float) override
    {
        m_log.push_back(m_name);
        if (onProgress)
            onProgress();
    }
    // Optional; it runs after the name is logged, so whatever it changes, its own observer is
    // already on record.
    std::function<void()> onProgress;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class Silent : public ProgressObserver { };

}

TEST(ZKObservable, AFreshObservableHasNoObserversAndNotifiesNobody)
{
    Manager manager;
    EXPECT_TRUE(manager.observers().empty());
    manager.progress(0.5f);
}

TEST(ZKObservable, ASecondRegistrationIsIgnoredAndOneRemovalUndoesIt)
{
    std::vector<std::string> log;
    Manager manager;
    auto a = std::make_shared<Recorder>("a", log);
    auto b = std::make_shared<Recorder>("b", log);
    manager.addObserver(a);
    manager.addObserver(b);
    manager.addObserver(a);
    // Neither the repeated a nor the null pointer adds an entry, so the size stays at 2.
    manager.addObserver(nullptr);
    ASSERT_EQ(manager.observers().size(), 2u);
    manager.progress(0.1f);
    EXPECT_EQ(log, (std::vector<std::string> { "a", "b" }));

    manager.removeObserver(a);
    EXPECT_EQ(manager.observers(), (std::vector<std::shared_ptr<ProgressObserver>> { b }));
    manager.removeObserver(a); // not registered any more: nothing changes
    EXPECT_EQ(manager.observers().size(), 1u);
}

TEST(ZKObservable, ObserversWithoutTheCallbackAreSkippedAndTheListKeepsNobodyAlive)
{
    std::vector<std::string> log;
    Manager manager;
    auto silent = std::make_shared<Silent>();
    auto a = std::make_shared<Recorder>("a", log);
    manager.addObserver(silent);
    manager.addObserver(a);
    std::weak_ptr<ProgressObserver> weakA = a;
    // This drops the last owner of a. Its entry then no longer counts, which leaves silent alone
    // in the list and the log empty.
    a.reset();
    EXPECT_TRUE(weakA.expired());
    EXPECT_EQ(manager.observers().size(), 1u);
    manager.progress(1.0f);
    EXPECT_TRUE(log.empty());
}

TEST(ZKObservable, AnObserverRemovedDuringANotificationGetsThatOneButNoLaterOnes)
{
    std::vector<std::string> log;
    Manager manager;
    auto a = std::make_shared<Recorder>("a", log);
    auto b = std::make_shared<Recorder>("b", log);
    auto late = std::make_shared<Recorder>("late", log);
    // List changes made by a callback count from the next notification: b still gets the current
    // one, and late gets its first one in the second round.
    a->onProgress = [&] {
        manager.removeObserver(b);
        manager.addObserver(late);
    };
    manager.addObserver(a);
    manager.addObserver(b);

    manager.progress(0.2f);
    EXPECT_EQ(log, (std::vector<std::string> { "a", "b" }));
    log.clear();
    manager.progress(0.3f);
    EXPECT_EQ(log, (std::vector<std::string> { "a", "late" }));
}

TEST(ZKObservable, AnObserverDestroyedDuringANotificationIsSkipped)
{
    std::vector<std::string> log;
    Manager manager;
    auto a = std::make_shared<Recorder>("a", log);
    auto b = std::make_shared<Recorder>("b", log);
    auto c = std::make_shared<Recorder>("c", log);
    // a's owner lets go of b and of a itself while a is being told.
    a->onProgress = [&] {
        b.reset();
        // Here a releases itself inside its own callback, so the notification has to hold a
        // reference for the length of the call, or the running function object would be destroyed
        // under it.
        a.reset();
    };
    manager.addObserver(a);
    manager.addObserver(b);
    manager.addObserver(c);

    manager.progress(0.4f);
    EXPECT_EQ(log, (std::vector<std::string> { "a", "c" }));
    EXPECT_EQ(manager.observers().size(), 1u);
}
