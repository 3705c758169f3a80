/*
 * Chooses by the item's file type what a tap leads to, using the screen for its navigation
 * controller and for presenting. The folder, video and default cases leave the switch and answer
 * true; the archive case passes on the screen's own answer. The video case also leaves a block
 * behind that runs when the preview is dismissed.
 */
#include "library/screens/ZKFileLibraryEoesOpener.h"

#include "frame/hub/ZKSettingsConfig.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKFilesPreviewEoesController.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

ZKFileLibraryEoesOpener::ZKFileLibraryEoesOpener(std::weak_ptr<ZKFileLibraryEoesViewController> screen)
    : m_screen(std::move(screen))
{
}

bool ZKFileLibraryEoesOpener::open(const std::shared_ptr<ZKFileEoesModel>& item)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesOpener::open");
    auto screen = m_screen.lock();
    // With no screen or no item nothing opens, yet the answer is true so that the row does not
    // stay selected.
    if (!screen || !item)
        return true;
    switch (item->fileType()) {
    case ZKFileEoesTypeFolder: {
        auto level = ZKFileLibraryEoesViewController::createWithParentFileModel(item);
        level->hidesBottomBarWhenPushed = true;
        if (auto navigation = screen->navigationController())
            navigation->pushViewController(level, true);
        break;
    }
    case ZKFileEoesTypeVideo: {
        auto rating = ZKAskForRateEorsManager::shareInstance();
        for (const auto& path : rating->lastEditFilePaths()) {
            // The count is raised before the preview appears, so it is already stored when the
            // dismiss block asks shouldAskUserForRate.
            if (path == item->filePath)
                rating->setCoreFuncUseCount(rating->coreFuncUseCount() + 1);
        }
        auto preview = ZKFilesPreviewEoesController::create();
        preview->setFileModels({ item });
        preview->setOnFilesPreviewViewDidDismiss([weak = m_screen] {
            auto rating = ZKAskForRateEorsManager::shareInstance();
            // The rating request needs no screen and is made even if the screen is gone; the ad
            // needs one to appear in. At most one of the two branches runs for each dismissal.
            if (rating->shouldAskUserForRate()) {
                rating->showAskUserRateViewIfNeeded();
            } else if (auto screen = weak.lock()) {
                ZKSettingsConfig::shareInstance()->showInterstitialAdAfterTimeLengthInViewController(screen);
            }
        });
        screen->presentViewController(preview, true);
        break;
    }
    case ZKFileEoesTypeArchive:
        return screen->onArchiveRowTouched(item);
    default:
        ZKJXFileEoesLibrary::shareInstance()->openAndViewCompressVideoFileForFileModelFromParentViewControllerFileOpenType(item, screen, 2);
        break;
    }
    return true;
}
