// The picker's grid over a large library: the time from opening the picker to the
// first complete render of its grid (every visible thumbnail in), then the mean and
// worst frame time while flinging from the top of the grid to its bottom, each frame
// laid out, given the thumbnails that arrived, and presented at the device's scale;
// and the process's peak memory.
//
//   picker_grid WORK_FOLDER [ASSETS] [VIDEOS] [POINTS_PER_SECOND] [VIDEO_SIZE [LARGE_EVERY]]
//
// The library (ASSETS items, VIDEOS of them movies; 10,000 and 200 by default) is made
// in WORK_FOLDER/photos on the first run and reused afterwards. Its movies are 320×240
// unless VIDEO_SIZE says otherwise (1920x1080 for a library of phone videos); with
// LARGE_EVERY, every so many of them is 3840×2160. Prints one line per
// measure; goals: first render within 150 ms, frames 6 ms mean, 12 ms at the 99th
// percentile and 16 ms at worst. With TOVANIQUE_BENCH_SLOW set, each frame over 16 ms
// also lists the kinds of layer it drew.

#include "FramePresenter.h"
#include "FrameStats.h"

#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> photoBytes(int index)
{
    constexpr int kSide = 96;
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &pixels[(y * kSide + x) * 4];
            p[0] = static_cast<uint8_t>((index * 37 + x) & 0xFF);
            p[1] = static_cast<uint8_t>((index * 11 + y) & 0xFF);
            p[2] = static_cast<uint8_t>(index & 0xFF);
            p[3] = 255;
        }
    }
    auto image = tov::Image::fromPixels(kSide, kSide, pixels.data(), kSide * 4);
    return image.isError() ? std::vector<uint8_t> {} : image.value()->jpegData(0.8).releaseValue();
}

bool makeClip(const std::string& clipTool, const std::filesystem::path& clip, const std::string& size)
{
    if (std::filesystem::exists(clip))
        return true;
    if (clipTool.empty())
        return false;
    const std::string command = "'" + clipTool + "' '" + clip.string() + "' --size " + size + " --fps 10 --seconds 2 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(clip);
}

struct VideoKinds {
    std::string size { "320x240" };
    int largeEvery { 0 };
};

// The library is made once: photos as small JPEGs, videos copied from short movies
// written by the media framework's own test clip tool when it is there.
bool makeLibrary(const std::shared_ptr<tov::PhotoLibrary>& library, const std::filesystem::path& work, int assets, int videos,
    const std::string& clipTool, const VideoKinds& kinds)
{
    const auto staging = work / "staging";
    std::filesystem::create_directories(staging);
    const auto clip = staging / "clip.mp4";
    const auto largeClip = staging / "clip-large.mp4";
    const bool haveClip = makeClip(clipTool, clip, kinds.size);
    const bool haveLarge = kinds.largeEvery > 0 && makeClip(clipTool, largeClip, "3840x2160");
    std::vector<std::pair<std::string, bool>> files;
    int made = 0;
    for (int i = 0; i < assets; ++i) {
        const bool video = haveClip && videos > 0 && i % std::max(1, assets / videos) == 0;
        const auto path = staging / ((video ? "v" : "p") + std::to_string(i) + (video ? ".mp4" : ".jpg"));
        if (video) {
            const bool large = haveLarge && made++ % kinds.largeEvery == kinds.largeEvery - 1;
            std::filesystem::copy_file(large ? largeClip : clip, path, std::filesystem::copy_options::overwrite_existing);
        } else {
            const auto bytes = photoBytes(i);
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        files.emplace_back(path.string(), video);
    }
    auto result = library->performSystemChangesAndWait([&] {
        for (const auto& [path, video] : files) {
            if (video)
                tov::AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(path);
            else
                tov::AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path);
        }
    });
    std::filesystem::remove_all(staging);
    if (result.isError()) {
        std::fprintf(stderr, "cannot make the library: %s\n", result.error().toString().c_str());
        return false;
    }
    return true;
}

// Complete means what a user sees as done: the grid is shown and every visible cell shows its item's final
// thumbnail (not the early, degraded one), with as many pixels as the cell has on
// screen (or all the item has, when it is smaller).
bool visibleThumbnailsIn(const ZKOSFenwaPhotoPickerIccpController& grid)
{
    // A grid still hidden (it shows itself once placed) shows nothing at all.
    if (grid.collectionView()->isHidden())
        return false;
    auto cells = grid.collectionView()->visibleCells();
    if (cells.empty())
        return false;
    const double scale = tov::Screen::main().scale();
    for (const auto& visible : cells) {
        auto cell = std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(visible);
        if (!cell)
            continue;
        if (!cell->showsSharpThumbnail(scale))
            return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_FOLDER [ASSETS] [VIDEOS] [POINTS_PER_SECOND]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path work = std::filesystem::absolute(argv[1]);
    const int assets = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int videos = argc > 3 ? std::atoi(argv[3]) : 200;
    const double speed = argc > 4 ? std::atof(argv[4]) : 8000;
    const std::string clipTool = std::getenv("TOVANIQUE_TESTCLIP") ? std::getenv("TOVANIQUE_TESTCLIP") : "";
    VideoKinds kinds;
    if (argc > 5)
        kinds.size = argv[5];
    if (argc > 6)
        kinds.largeEvery = std::max(0, std::atoi(argv[6]));

    tov::RunLoop::main().bindToCurrentThread();
    tov::Sandbox::setHome(work / "home");
    tov::PhotoLibraryConfiguration configuration;
    configuration.rootPath = (work / "photos").string();
    const bool existed = std::filesystem::exists(configuration.rootPath);
    auto opened = tov::PhotoLibrary::open(configuration);
    if (opened.isError()) {
        std::fprintf(stderr, "cannot open the library: %s\n", opened.error().toString().c_str());
        return 1;
    }
    auto library = opened.releaseValue();
    tov::PhotoLibrary::setSharedPhotoLibrary(library);
    if (!existed || tov::PhotoAsset::fetchAssetsWithOptions().count() == 0) {
        const benchsupport::Stopwatch made;
        if (!makeLibrary(library, work, assets, videos, clipTool, kinds))
            return 1;
        std::printf("library: %zu assets made in %.1f s\n", tov::PhotoAsset::fetchAssetsWithOptions().count(), made.wallMilliseconds() / 1000);
    }
    std::printf("library: %zu assets\n", tov::PhotoAsset::fetchAssetsWithOptions().count());

    tov::Screen::main().configure(tov::Screen::phone());
    tov::UITestDriver driver;
    auto host = tov::ViewController::create();
    driver.window().setRootViewController(host);
    driver.launch();
    driver.becomeActive();

    // Opening: the app's settings for the several-photos flow.
    const benchsupport::Stopwatch opening;
    auto picker = ZKOSFenwaImagePickerIccpController::create(INT64_MAX, 3, {}, true);
    picker->setAllowPickingVideo(true);
    picker->setAllowPickingImage(true);
    picker->setSortAscendingByModificationDate(false);
    picker->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    host->presentViewController(picker, false);
    std::shared_ptr<ZKOSFenwaPhotoPickerIccpController> grid;
    double listed = 0;
    tov::RunLoop::main().runUntil(
        [&] {
            grid = std::dynamic_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(picker->topViewController());
            if (!grid || grid->completedFetchCount() == 0)
                return false;
            if (listed == 0)
                listed = opening.wallMilliseconds();
            driver.window().updateIfNeeded();
            return visibleThumbnailsIn(*grid);
        },
        60);
    if (!grid || grid->completedFetchCount() == 0) {
        std::fprintf(stderr, "the grid did not open\n");
        return 1;
    }
    benchsupport::FramePresenter presenter(driver.window());
    const bool rendered = presenter.present();
    const double firstRender = opening.wallMilliseconds();
    std::printf("first complete render: %.1f ms (%zu items, goal <= 150 ms)%s\n", firstRender, grid->models().size(),
        rendered ? "" : " (render failed)");
    benchsupport::result("first_render_ms", firstRender);
    // Its phases: the album listed (on a worker), then the visible thumbnails.
    std::printf("  of which listing %.1f ms, thumbnails and drawing %.1f ms\n", listed, firstRender - listed);
    benchsupport::result("first_render_listing_ms", listed);

    presenter.screenshotIfAsked("picker-first");
    // The fling: one frame every 1/60 s, the offset moving at the given speed.
    auto collection = grid->collectionView();
    const double bottom = std::max(0.0, collection->contentSize().height + collection->contentInset().bottom - collection->bounds().height());
    const double step = speed / 60;
    benchsupport::FrameLog frames;
    benchsupport::FrameLog layouts;
    const bool explain = std::getenv("TOVANIQUE_BENCH_SLOW") != nullptr;
    std::map<const tov::Layer*, uint64_t> counts;
    std::function<void(const tov::Layer&, std::map<const tov::Layer*, uint64_t>&)> collect = [&](const tov::Layer& l, std::map<const tov::Layer*, uint64_t>& into) {
        into[&l] = l.displayCount();
        for (const auto& sub : l.sublayers())
            collect(*sub, into);
    };
    for (double y = -collection->contentInset().top; y < bottom; y += step) {
        if (explain) {
            counts.clear();
            collect(*driver.window().layer(), counts);
        }
        const benchsupport::Stopwatch frame;
        collection->setContentOffset({ 0, std::min(y + step, bottom) });
        tov::RunLoop::main().runUntilIdle();
        driver.window().updateIfNeeded();
        layouts.add(frame);
        const double layoutMs = frame.wallMilliseconds();
        presenter.present();
        frames.add(frame);
        if (const double frameMs = frame.wallMilliseconds(); explain && frameMs > 16) {
            std::printf("slow frame %zu: %.1f ms (main-thread CPU %.1f), layout %.1f ms, stats displays %llu damaged %lld\n", frames.count() - 1,
                frameMs, frame.cpuMilliseconds(), layoutMs, static_cast<unsigned long long>(presenter.stats().displays),
                static_cast<long long>(presenter.stats().damagedPixels));
            std::map<const tov::Layer*, uint64_t> now;
            collect(*driver.window().layer(), now);
            std::map<std::string, int> kinds;
            for (const auto& [l, c] : now) {
                auto it = counts.find(l);
                if (c == 0 || (it != counts.end() && it->second == c))
                    continue;
                const char* why = " (again)";
                if (it == counts.end())
                    why = " (new)";
                else if (it->second == 0)
                    why = " (first)";
                ++kinds[(l->view() ? l->view()->className() : l->className()) + why];
            }
            for (const auto& [k, n] : kinds)
                std::printf("  %s x%d\n", k.c_str(), n);
        }
    }
    std::printf("fling at %.0f points/s (%llu fetches of the grid's items in all):\n", speed,
        static_cast<unsigned long long>(grid->completedFetchCount()));
    frames.print("fling", "goals: mean <= 6, p99 <= 12, worst <= 16");
    layouts.print("fling_layout", "cells, thumbnails and layout; the rest is drawing");
    benchsupport::printPeakMemory();
    host->dismissViewController(false);
    tov::RunLoop::main().runUntilIdle();
    return 0;
}
