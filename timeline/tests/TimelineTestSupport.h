#pragma once

// Shared pieces of the timeline tests: the generated clip, a timeline in a window of
// its own, an image source that holds its answers until the test releases them, and
// receivers that count the reports.

#include "MediaFixtures.h"

#include "timeline/FrameImageSource.h"
#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/ZKOSTimelinePlayStatusDoesReceiver.h"
#include "timeline/ZKTimelinePlayStatusTrrmmReceiver.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Asset.h"
#include "platform/media/Player.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace timelinetest {

// A 10 s portrait clip (90 × 160, so that 51 slots fit at the maximum zoom of an
// 80-point strip) with its frame numbers drawn in and stereo sound; made once per test.
// A key frame every 15 pictures, or as often as asked.
inline std::shared_ptr<tov::Asset> numberedClip(int keyFrameInterval = 15)
{
    const std::string name = keyFrameInterval == 15 ? "numbered.mp4" : "numbered-" + std::to_string(keyFrameInterval) + ".mp4";
    const std::string path = tov::test::temporaryPath(name);
    if (std::filesystem::exists(path))
        return tov::Asset::createWithURL(path);
    tov::test::ClipSpec spec;
    spec.width = 90;
    spec.height = 160;
    spec.seconds = 10;
    spec.maxKeyFrameInterval = keyFrameInterval;
    spec.frameNumber = true;
    spec.audioChannels = { 2 };
    return tov::Asset::createWithURL(tov::test::makeClip(name, spec));
}

// Holds every batch; the test answers them (with or without an image) when it likes.
class HeldSource final : public FrameImageSource {
public:
    struct Log {
        std::vector<std::vector<tov::MediaTime>> batches;
        std::vector<std::shared_ptr<HeldSource>> sources;
        int cancels { 0 };
    };

    static FrameImageSource::Factory factory(const std::shared_ptr<Log>& log)
    {
        return [log](const std::shared_ptr<tov::Asset>&, const Settings&) {
            auto source = std::make_shared<HeldSource>(log);
            log->sources.push_back(source);
            return source;
        };
    }

    // The log holds its sources; they point back weakly.
    explicit HeldSource(const std::shared_ptr<Log>& log)
        : m_log(log)
    {
    }

    void generate(std::vector<tov::MediaTime> times, Answer answer) override
    {
        if (auto log = m_log.lock())
            log->batches.push_back(times);
        m_times = std::move(times);
        m_answer = std::move(answer);
    }
    void cancel() override
    {
        if (auto log = m_log.lock())
            ++log->cancels;
    }

    // Answers every time of the batch, each with the image or none.
    void answerAll(const std::shared_ptr<tov::Image>& image)
    {
        for (const auto& time : m_times)
            m_answer(time, image);
        m_times.clear();
    }

private:
    std::weak_ptr<Log> m_log;
    std::vector<tov::MediaTime> m_times;
    Answer m_answer;
};

struct Reports {
    int stopped { 0 };
    int moved { 0 };
    int trimChanged { 0 };
    std::vector<std::pair<bool, long>> markerHits;
};

class TrimReceiver final : public ZKTimelinePlayStatusTrrmmReceiver {
public:
    Reports reports;
    // Called at each trim report, after counting it (reads the range as a screen would).
    std::function<void()> onTrimChanged;
    void videoTimelineStopped() override { ++reports.stopped; }
    void videoTimelineMoved() override { ++reports.moved; }
    void videoTimelineTrimChanged() override
    {
        ++reports.trimChanged;
        if (onTrimChanged)
            onTrimChanged();
    }
};

class SplitReceiver final : public ZKOSTimelinePlayStatusDoesReceiver {
public:
    Reports reports;
    void videoTimelineStopped() override { ++reports.stopped; }
    void videoTimelineMoved() override { ++reports.moved; }
    void videoTimelineTrimChanged() override { ++reports.trimChanged; }
    void buttonTitleChagneWithCanDeleteDestViewTag(bool canDelete, long tag) override { reports.markerHits.push_back({ canDelete, tag }); }
};

// A timeline of either family on the numbered clip, in a phone-wide window, with
// thumbnails held back (for tests of geometry and touches, not pictures).
template <typename View, typename Receiver>
struct TimelineFixture {
    tov::UITestDriver driver { tov::Window::create({ 0, 0, 390, 400 }) };
    std::shared_ptr<View> view;
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();

    explicit TimelineFixture(double height)
        : view(View::create({ 0, 0, 390, height }))
    {
        driver.window().addSubview(view);
        view->playStatusReceiver = receiver;
        view->timelineView()->strip().imageSourceFactory = HeldSource::factory(std::make_shared<HeldSource::Log>());
        view->newWithAsset(numberedClip());
        driver.runUntilIdle();
    }
    ~TimelineFixture() { view->stop(); }

    TimelineContainerCore& container() const { return *view->timelineView(); }
    TimelineScrollerCore& scroller() const { return *container().scroller(); }
    double stripWidth() const { return container().strip().frame().size.width; }
    // A window point over the strip (or the ruler), dx from the play-head.
    tov::Point onStrip(double dx) const { return container().convertPointToView({ 195 + dx, container().frame().size.height - 20 }, nullptr); }
    tov::Point onRuler(double dx) const { return container().convertPointToView({ 195 + dx, 4 }, nullptr); }
    // A window point at container x, half-way down the strip.
    tov::Point atContainerX(double x) const { return container().convertPointToView({ x, container().frame().size.height - 40 }, nullptr); }
};

// Moves the virtual clock in 0.01 s steps; whenever a player waits for its decode
// thread, lets real time pass until it has caught up (its clock stands still meanwhile,
// as on a slow device).
bool stepUntil(const std::vector<std::shared_ptr<tov::Player>>& players, const std::function<bool()>& done, double maxSeconds = 15);

}
