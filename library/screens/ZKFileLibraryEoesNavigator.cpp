/*
 * Finds rows in the screen's current fileModels at the moment of use, so no row index is carried
 * across a delay or a reload. Navigation is chosen from the chain of parent folders of the path:
 * an empty chain goes back to the root, a matching top screen is reused, and otherwise the levels
 * are pushed again from the root. Newly copied files join the same path later, through the
 * screen's showAutoNavigationPath. Work for a screen that is gone ends quietly.
 */
#include "library/screens/ZKFileLibraryEoesNavigator.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/screens/ZKFileLibraryEoesListing.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

ZKFileLibraryEoesNavigator::ZKFileLibraryEoesNavigator(std::weak_ptr<ZKFileLibraryEoesViewController> screen)
    : m_screen(std::move(screen))
{
}

void ZKFileLibraryEoesNavigator::highlight(const std::string& path)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesNavigator::highlight");
    auto screen = m_screen.lock();
    if (!screen || !screen->mTableView())
        return;
    if (auto row = ZKFileLibraryEoesListing::rowOfPath(screen->fileModels, path))
        screen->mTableView()->selectRowAtIndexPath(tov::IndexPath { 0, *row }, true, tov::TableViewScrollPosition::Middle);
}

void ZKFileLibraryEoesNavigator::twinkle(const std::string& path)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesNavigator::twinkle");
    auto screen = m_screen.lock();
    // The path is looked up before highlight so that an unlisted one starts no timer. The delayed
    // block repeats the screen, table and row checks, since each may have changed by then.
    if (!screen || !screen->mTableView() || !ZKFileLibraryEoesListing::rowOfPath(screen->fileModels, path))
        return;
    highlight(path);
    // The row is found again by its path: a reload may have moved it meanwhile.
    tov::DispatchQueue::main()->after(ZKFileLibraryEoesViewController::kTwinkleDuration, [weak = m_screen, path] {
        auto screen = weak.lock();
        if (!screen || !screen->mTableView())
            return;
        if (auto now = ZKFileLibraryEoesListing::rowOfPath(screen->fileModels, path))
            screen->mTableView()->deselectRowAtIndexPath(tov::IndexPath { 0, *now }, true);
    });
}

void ZKFileLibraryEoesNavigator::navigateTo(const std::optional<std::string>& path)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesNavigator::navigateTo");
    // The strong reference keeps the screen, and with it this navigator, alive to the end of the
    // method even if the pop below takes that screen off the stack.
    auto screen = m_screen.lock();
    if (!screen || !path)
        return;
    auto navigation = screen->navigationController();
    auto chain = ZKJXFileEoesLibrary::shareInstance()->getParentDirFileModelsForFilePath(*path);
    // With no parent folder there is no level to push. The highlight works on this navigator's own
    // screen, so it takes effect only if that screen lists the path, and it runs even without a
    // navigation controller.
    if (chain.empty()) {
        if (navigation)
            navigation->popToRootViewController(false);
        highlight(*path);
        return;
    }
    if (!navigation)
        return;
    // Another kind of screen on top ends the navigation before the stack has been touched.
    auto top = std::dynamic_pointer_cast<ZKFileLibraryEoesViewController>(navigation->topViewController());
    if (!top)
        return;
    // The last model of the chain is the folder that holds the file; back() is valid because the
    // empty chain has returned above.
    if (top->parentFilePath() == chain.back()->filePath) {
        top->showAndScrollCompressVideoTableViewCellSelectStateForFilePath(*path);
        return;
    }
    navigation->popToRootViewController(false);
    for (size_t index = 0; index < chain.size(); ++index) {
        auto level = ZKFileLibraryEoesViewController::createWithParentFileModel(chain[index]);
        level->hidesBottomBarWhenPushed = true;
        const bool last = index + 1 == chain.size();
        // For a chain of two folders, index 0 is pushed without animation and index 1 with it. The
        // highlight is requested before the push, so it is in place when the new screen first
        // loads its rows.
        if (last)
            level->showHighlightCellStateForFilePathWhenFirstLoaded(*path);
        navigation->pushViewController(level, last);
    }
}

void ZKFileLibraryEoesNavigator::filesCopied(const tov::Notification& notification)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesNavigator::filesCopied");
    auto relative = notification.object ? notification.objectAs<std::string>() : nullptr;
    if (!relative || relative->empty())
        return;
    auto full = ZKFileManagerPaths::fullPathForRelatedFilePath(*relative);
    if (!full)
        return;
    tov::DispatchQueue::main()->after(ZKFileLibraryEoesViewController::kCopiedFilesNavigationDelay, [weak = m_screen, path = *full] {
        if (auto screen = weak.lock())
            screen->showAutoNavigationPath(path);
    });
}
