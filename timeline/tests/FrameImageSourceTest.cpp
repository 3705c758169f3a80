#include "TimelineTestSupport.h"

#include "timeline/FrameImageSource.h"

#include "platform/graphics/Image.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

using namespace tov;
using namespace timelinetest;

namespace {

// What the shared decoder answered, in the order it answered, from its own thread.
class AnswerLog : public std::enable_shared_from_this<AnswerLog> {
public:
    struct Entry {
        std::string batch;
        int second;
        // The frame number drawn in the picture, or -1 for no picture.
        int frame;
        bool operator==(const Entry&) const = default;
        friend void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.batch << "@" << entry.second << "s:" << entry.frame; }
    };

    FrameImageSource::Answer answerFor(const std::string& batch)
    {
        // Holds the log: the decoder may answer after a failed case has ended.
        return [self = shared_from_this(), batch](MediaTime time, std::shared_ptr<Image> image) { self->add(batch, time, image); };
    }
    // Both wait on the test's thread; false after a minute (a hung decoder).
    bool waitForFirst()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_firstArrived; });
    }
    bool waitForCount(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_entries.size() >= count; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::vector<Entry> entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    void add(const std::string& batch, MediaTime time, const std::shared_ptr<Image>& image)
    {
        std::unique_lock lock(m_mutex);
        m_entries.push_back({ batch, int(std::lround(time.seconds())), image ? test::readFrameNumber(*image) : -1 });
        m_changed.notify_all();
        // The first answer holds the decoder until the test lets it go.
        if (m_entries.size() == 1) {
            m_firstArrived = true;
            m_changed.wait(lock, [&] { return m_released; });
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    bool m_firstArrived { false };
    bool m_released { false };
};

std::vector<MediaTime> seconds(std::initializer_list<int> values)
{
    std::vector<MediaTime> times;
    for (int value : values)
        times.push_back(MediaTime::make(value, 1));
    return times;
}

// The sources of one factory share one decoder. While it is busy with a batch's first
// time, more batches come in: a cancelled one is answered first with no pictures (it
// is never decoded), then the newest waiting batch is served before older ones, each
// batch in its own order.
TEST(FrameImageSource, TheSharedDecoderServesTheNewestBatchFirstAndNeverDecodesACancelledOne)
{
    struct Case {
        const char* name;
        // Batches in the order they are asked for, the first one holding the decoder.
        std::vector<std::pair<std::string, std::vector<MediaTime>>> batches;
        // Cancelled while the first one's first answer holds the decoder.
        std::vector<std::string> cancelled;
        std::vector<AnswerLog::Entry> expected;
    };
    const Case cases[] = {
        { "later batches before the rest of an earlier one, a cancelled one first of all",
            { { "A", seconds({ 0, 1, 2 }) }, { "B", seconds({ 4, 5 }) }, { "C", seconds({ 6, 7 }) }, { "D", seconds({ 8, 9 }) } }, { "D" },
            { { "A", 0, 0 }, { "D", 8, -1 }, { "D", 9, -1 }, { "C", 6, 180 }, { "C", 7, 210 }, { "B", 4, 120 }, { "B", 5, 150 }, { "A", 1, 30 },
                { "A", 2, 60 } } },
        { "a batch cancelled after its first answer delivers none of the rest",
            { { "A", seconds({ 0, 1, 2, 3 }) }, { "B", seconds({ 5 }) } }, { "A" },
            { { "A", 0, 0 }, { "A", 1, -1 }, { "A", 2, -1 }, { "A", 3, -1 }, { "B", 5, 150 } } },
        { "an older batch cancelled while a newer one waits",
            { { "A", seconds({ 0, 1 }) }, { "B", seconds({ 2, 3 }) }, { "C", seconds({ 4 }) } }, { "B" },
            { { "A", 0, 0 }, { "B", 2, -1 }, { "B", 3, -1 }, { "C", 4, 120 }, { "A", 1, 30 } } },
    };
    const auto asset = numberedClip();
    const FrameImageSource::Settings settings { { 90, 160 }, MediaTime::zero() };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto factory = FrameImageSource::makeGenerators();
        const auto log = std::make_shared<AnswerLog>();
        // Lets the decoder go also when an assertion ends the case early.
        struct Release {
            std::shared_ptr<AnswerLog> log;
            ~Release() { log->release(); }
        } release { log };
        std::map<std::string, std::shared_ptr<FrameImageSource>> sources;
        for (const auto& [name, times] : c.batches) {
            sources[name] = factory(asset, settings);
            sources[name]->generate(times, log->answerFor(name));
            if (name == c.batches.front().first) {
                ASSERT_TRUE(log->waitForFirst());
            }
        }
        for (const auto& name : c.cancelled)
            sources[name]->cancel();
        log->release();
        ASSERT_TRUE(log->waitForCount(c.expected.size()));
        EXPECT_EQ(log->entries(), c.expected);
    }
}

}
