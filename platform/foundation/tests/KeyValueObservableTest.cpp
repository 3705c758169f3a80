/*
 * Checks that KeyValueObservable calls the observers of a key on the thread that changed it,
 * before the setter returns. A small model class announces its changes, and the tests record the
 * calls in order, including those made while observers are being removed.
 */
#include "platform/foundation/KeyValueObservable.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace tov;

namespace {

// A model object as the app writes them: setters announce their key.
class MediaItem final : public KeyValueObservable {
public:
    int64_t playedTime() const
    {
        std::lock_guard lock(m_mutex);
        return m_playedTime;
    }
    void setPlayedTime(int64_t value)
    {
        {
            std::lock_guard lock(m_mutex);
            m_playedTime = value;
        }
        // Announced only after the lock is released: the observer reads playedTime(), which takes
        // the same mutex and would deadlock otherwise.
        didChangeValueForKey("mediaPlayedTime");
    }
    void setTitle(std::string title) { setValueForKey(m_title, std::move(title), "title"); }

private:
    mutable std::mutex m_mutex;
    int64_t m_playedTime { 0 };
    std::string m_title;
};

} // namespace

TEST(KeyValueObservable, ObserverIsToldOfEveryChangeOfItsKeyOnTheChangingThread)
{
    MediaItem item;
    std::vector<int64_t> seen;
    std::vector<std::thread::id> threads;
    auto token = item.observe("mediaPlayedTime", [&](const std::string& key) {
        EXPECT_EQ(key, "mediaPlayedTime");
        seen.push_back(item.playedTime());
        threads.push_back(std::this_thread::get_id());
    });
    item.setPlayedTime(1);
    item.setPlayedTime(1); // an equal value is still a change
    item.setTitle("ignored: another key");
    std::thread::id worker;
    // Joining at once means the worker's call has finished before the vectors are read, so they
    // need no lock.
    std::thread([&] {
        worker = std::this_thread::get_id();
        item.setPlayedTime(5);
    }).join();

    EXPECT_EQ(seen, (std::vector<int64_t> { 1, 1, 5 }));
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[2], worker);
}

TEST(KeyValueObservable, ObserversAreWeakAndMayRemoveThemselvesOrOthersWhileBeingTold)
{
    MediaItem item;
    std::vector<std::string> log;
    auto row = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    item.addObserver(row, "title", [&](const std::string&) {
        log.push_back("row");
        // Removal takes effect within the same round: row is told first and removes other before
        // its turn. The owner of gone no longer exists by then, so "a" logs one entry and "b"
        // none.
        item.removeObserver(row.get());
        item.removeObserver(other.get(), "title");
    });
    item.addObserver(other, "title", [&](const std::string&) { log.push_back("other"); });
    auto gone = std::make_shared<int>(0);
    item.addObserver(gone, "title", [&](const std::string&) { log.push_back("gone"); });
    gone.reset();

    item.setTitle("a");
    item.setTitle("b");
    EXPECT_EQ(log, (std::vector<std::string> { "row" }));
}
