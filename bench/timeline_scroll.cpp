// The trim timeline over a 60 s 1080p clip at its maximum zoom (one thumbnail per
// slot, edge to edge), flung from its start to its end as the scroll view moves it:
// one content offset per 1/60 s frame, each reported to the timeline (play-head,
// coarse seek, scrub sound, strip layout, ruler), then the end of the deceleration
// (which asks for the visible thumbnails). Measures each main-loop frame (the
// timeline's handling plus the composited frame), the timeline's own share of it
// (scroll handling with the strip's layout, and drawing the ruler), the time until
// the visible thumbnails are in, at the start and after the fling (with the CPU time
// the whole process and the main thread spent meanwhile), and the peak memory. Every
// thumbnail answer is checked to come from a thread other than the
// main one.
//
//   timeline_scroll CLIP [POINTS_PER_SECOND]
//
// Goals: the timeline's share under 2 ms per frame on average; no thumbnail decoded
// on the main thread.

#include "FramePresenter.h"
#include "FrameStats.h"

#include "timeline/FrameImageCore.h"
#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineMeasureCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/Asset.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <cairo.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Counts thumbnail answers by the thread they were made on.
struct DecodeThreads {
    std::thread::id main { std::this_thread::get_id() };
    std::atomic<int> onMain { 0 };
    std::atomic<int> elsewhere { 0 };
};

class CheckedSource final : public FrameImageSource {
public:
    CheckedSource(std::shared_ptr<FrameImageSource> inner, std::shared_ptr<DecodeThreads> threads)
        : m_inner(std::move(inner))
        , m_threads(std::move(threads))
    {
    }
    void generate(std::vector<tov::MediaTime> times, Answer answer) override
    {
        m_inner->generate(std::move(times), [threads = m_threads, answer = std::move(answer)](tov::MediaTime time, std::shared_ptr<tov::Image> image) {
            (std::this_thread::get_id() == threads->main ? threads->onMain : threads->elsewhere)++;
            answer(time, std::move(image));
        });
    }
    void cancel() override { m_inner->cancel(); }

private:
    std::shared_ptr<FrameImageSource> m_inner;
    std::shared_ptr<DecodeThreads> m_threads;
};

bool visibleThumbnailsIn(const FrameImagesCore& strip)
{
    const auto [lo, hi] = strip.visibleIndexRange();
    for (int slot : strip.uponFrames) {
        if (slot >= lo && slot <= hi && !strip.frameImagesArray()[slot]->image())
            return false;
    }
    return true;
}

// The CPU time of every thread of the process: on a shared machine the wall time of
// a wait says as much about the other work as about ours.
double processCpuMilliseconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Wait {
    double wall { 0 };
    // All threads (decoders, players, the main loop), and the main thread alone.
    double processCpu { 0 };
    double mainCpu { 0 };
};

// Runs the loop and presents frames until the visible thumbnails are in.
Wait waitForThumbnails(const FrameImagesCore& strip, benchsupport::FramePresenter& presenter)
{
    const benchsupport::Stopwatch wait;
    const double cpu = processCpuMilliseconds();
    while (!visibleThumbnailsIn(strip) && wait.wallMilliseconds() < 120000) {
        tov::RunLoop::main().runUntilIdle();
        presenter.present();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return { wait.wallMilliseconds(), processCpuMilliseconds() - cpu, wait.cpuMilliseconds() };
}

void printWait(const char* name, const char* key, const Wait& wait, double extraWall = 0)
{
    std::printf("visible thumbnails in %s: %.1f ms (CPU of the process %.1f ms, of the main thread %.1f ms)\n", name, wait.wall + extraWall,
        wait.processCpu, wait.mainCpu);
    benchsupport::result(std::string(key) + "_ms", wait.wall + extraWall);
    benchsupport::result(std::string(key) + "_cpu_ms", wait.processCpu);
    benchsupport::result(std::string(key) + "_main_cpu_ms", wait.mainCpu);
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: timeline_scroll CLIP [POINTS_PER_SECOND]\n");
        return 2;
    }
    const double speed = argc > 2 ? std::atof(argv[2]) : 4000;

    tov::RunLoop::main().bindToCurrentThread();
    tov::Screen::main().configure(tov::Screen::phone());
    tov::UITestDriver driver;
    driver.launch();
    driver.becomeActive();
    benchsupport::FramePresenter presenter(driver.window());

    auto asset = tov::Asset::createWithURL(argv[1]);
    if (!(asset->duration().seconds() > 0)) {
        std::fprintf(stderr, "timeline_scroll: %s is no video\n", argv[1]);
        return 1;
    }
    auto threads = std::make_shared<DecodeThreads>();
    const double width = tov::Screen::main().bounds().size.width;
    auto view = ZKVideoTimelineTrrmmView::create({ 0, 200, width, 136 });
    driver.window().addSubview(view);
    auto& container = *view->timelineView();
    auto& scroller = *container.scroller();
    auto& strip = container.strip();
    auto& ruler = container.measure();
    strip.imageSourceFactory = [threads, generators = FrameImageSource::makeGenerators()](
                                   const std::shared_ptr<tov::Asset>& clip, const FrameImageSource::Settings& settings) {
        return std::make_shared<CheckedSource>(generators(clip, settings), threads);
    };

    const benchsupport::Stopwatch opening;
    view->newWithAsset(asset);
    view->setTrimIsEnabled(true);
    view->setTrimWithStartEnd(0, view->duration);
    // The maximum zoom, as a pinch leaves it.
    scroller.setStripWidth(strip.maxWidth);
    strip.recomputeLayers();
    strip.updateTimeTolerance();
    strip.requestVisibleImages(0, 1, 0);
    const Wait firstThumbnails = waitForThumbnails(strip, presenter);
    std::printf("loaded and visible thumbnails in: %.1f ms (%zu slots, strip %.0f points)\n", opening.wallMilliseconds(), strip.frameImagesArray().size(),
        strip.frame().size.width);
    printWait("after loading", "first_thumbnails", firstThumbnails);
    presenter.screenshotIfAsked("timeline-first");

    // The ruler's drawing, timed on its own: the compositor draws it each frame.
    const tov::Size rulerSize = ruler.bounds().size;
    const double scale = tov::Screen::main().scale();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(rulerSize.width * scale), int(rulerSize.height * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);

    const double end = strip.frame().size.width;
    const double step = speed / 60;
    benchsupport::FrameLog frames;
    std::vector<double> share;
    for (double x = 0; x < end; x += step) {
        const benchsupport::Stopwatch frame;
        const benchsupport::Stopwatch timeline;
        scroller.setContentOffset({ std::min(x + step, end), 0 });
        {
            tov::GraphicsContext context(cr);
            ruler.drawRect(context, ruler.bounds());
        }
        share.push_back(timeline.wallMilliseconds());
        tov::RunLoop::main().runUntilIdle();
        presenter.present();
        frames.add(frame);
    }
    const benchsupport::Stopwatch settling;
    container.scrollViewDidEndDecelerating(scroller);
    const double settled = settling.wallMilliseconds();
    const Wait lastThumbnails = waitForThumbnails(strip, presenter);
    presenter.screenshotIfAsked("timeline-last");
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    std::printf("fling at %.0f points/s over %.0f points:\n", speed, end);
    frames.print("fling", "main-loop frames");
    const auto timelineShare = benchsupport::summarize(share);
    std::printf("timeline's share: mean %.3f ms, worst %.3f ms (goal: mean < 2 ms)\n", timelineShare.mean, timelineShare.worst);
    benchsupport::result("timeline_mean_ms", timelineShare.mean);
    benchsupport::result("timeline_worst_ms", timelineShare.worst);
    printWait("after the fling", "last_thumbnails", lastThumbnails, settled);
    std::printf("thumbnails decoded on the main thread: %d (of %d; goal 0)\n", threads->onMain.load(), threads->onMain.load() + threads->elsewhere.load());
    benchsupport::result("main_thread_decodes", threads->onMain.load());
    benchsupport::printPeakMemory();
    view->stop();
    return threads->onMain.load() == 0 ? 0 : 1;
}
