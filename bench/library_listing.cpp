// The library screen over a large folder: the time to list it (each sort order) and
// the time from a new root screen to its first full render (listing, the visible rows
// made and every layer drawn), as medians of several runs.
//
//   library_listing WORK_FOLDER [ENTRIES]
//
// WORK_FOLDER/home is the device; its Documents gets ENTRIES entries (2,000 by
// default: folders, text, PDF, zip and picture files) on the first run.

#include "FrameStats.h"

#include "library/items/ZKFileParserEoesQueue.h"
#include "library/items/ZKThumbnailerEoesQueue.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kRuns = 7;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void makeDocuments(const std::filesystem::path& documents, int entries)
{
    const char* kinds[] = { ".txt", ".pdf", ".zip", ".jpg", "" };
    for (int i = 0; i < entries; ++i) {
        const char* kind = kinds[i % 5];
        const auto path = documents / ("entry " + std::to_string(i) + kind);
        if (!*kind)
            std::filesystem::create_directories(path);
        else
            std::ofstream(path) << std::string(static_cast<size_t>(100 + i), 'x');
    }
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_FOLDER [ENTRIES]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path work = std::filesystem::absolute(argv[1]);
    const int entries = argc > 2 ? std::atoi(argv[2]) : 2000;
    tov::RunLoop::main().bindToCurrentThread();
    tov::Sandbox::setHome(work / "home");
    const auto documents = tov::Sandbox::current()->documentsDirectory();
    if (std::distance(std::filesystem::directory_iterator(documents), std::filesystem::directory_iterator()) < entries)
        makeDocuments(documents, entries);
    // The thumbnails of the pictures are not part of the listing.
    ZKThumbnailerEoesQueue::sharedThumbnailerQueue()->stop();
    ZKFileParserEoesQueue::sharedFileParserQueue()->stop();

    tov::Screen::main().configure(tov::Screen::phone());
    tov::UITestDriver driver;
    driver.launch();
    driver.becomeActive();

    std::vector<double> listing[3];
    std::vector<double> firstRender;
    for (int run = 0; run < kRuns; ++run) {
        const benchsupport::Stopwatch opening;
        auto screen = ZKFileLibraryEoesViewController::create();
        driver.window().setRootViewController(tov::NavigationController::create(screen));
        driver.window().layoutIfNeeded();
        auto shot = driver.screenshot();
        firstRender.push_back(opening.wallMilliseconds());
        if (shot.isError() || screen->fileModels.size() != static_cast<size_t>(entries)) {
            std::fprintf(stderr, "listed %zu of %d entries\n", screen->fileModels.size(), entries);
            return 1;
        }
        for (int sort = 0; sort < 3; ++sort) {
            const benchsupport::Stopwatch watch;
            screen->reloadCompressVideoFileLibFilesDataSortBy(sort);
            screen->mTableView()->layoutIfNeeded();
            listing[sort].push_back(watch.wallMilliseconds());
        }
        driver.window().setRootViewController(nullptr);
        driver.runUntilIdle();
    }
    std::printf("entries: %d\n", entries);
    const char* names[] = { "name", "category", "time" };
    for (int sort = 0; sort < 3; ++sort)
        std::printf("listing by %s: %.1f ms (median of %d)\n", names[sort], median(listing[sort]), kRuns);
    std::printf("new root to first full render: %.1f ms (median of %d)\n", median(firstRender), kRuns);
    return tov::DispatchQueue::finishWorkBeforeExit(0);
}
