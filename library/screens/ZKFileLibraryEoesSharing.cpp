/*
 * Turns the screen's selection into share items or into lists of paths to save, and later turns
 * the result of the save into a message. Both share paths end in present, which stores the sheet
 * on the screen before showing it. Saving takes two steps: saveSelection shows the waiting view
 * and starts the queue, and saveDone, given a notification with the saved and failed paths, takes
 * that view down and reports. The wording is worked out in saveOutcome, which needs no screen.
 */
#include "library/screens/ZKFileLibraryEoesSharing.h"

#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/screens/ZKAppGroupShareEoesExtension.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "library/screens/ZKLibraryEoesNotifications.h"
#include "library/screens/ZKSavePhotosOperationEoesQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Notification.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopoverPresentationController.h"

#include <filesystem>

namespace {

std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
std::string localized(const std::string& text) { return localized(text, text); }

constexpr double kSummarySeconds = 2;
constexpr double kPermissionSeconds = 1;

// A missing key or a value that is not an array gives an empty list, so the caller treats it the
// same as no files of that kind.
std::vector<std::string> pathsUnder(const tov::Notification& notification, const char* key)
{
    std::vector<std::string> paths;
    auto found = notification.userInfo.find(key);
    if (found != notification.userInfo.end() && found->second.isArray()) {
        for (const auto& value : found->second.asArray())
            paths.push_back(value.asString());
    }
    return paths;
}

// The screen keeps the sheet; on tablets it is a popover on the anchor.
void present(ZKFileLibraryEoesViewController& screen, const std::shared_ptr<tov::ActivityViewController>& sheet, const std::shared_ptr<tov::View>& anchor)
{
    screen.activityViewController = sheet;
    // The popover's source view is set before the sheet is presented. The anchor is not used on
    // phones.
    if (screen.isTablet()) {
        sheet->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = sheet->popoverPresentationController())
            popover->setSourceView(anchor);
    }
    screen.presentViewController(sheet, true);
}

}

ZKFileLibraryEoesSharing::ZKFileLibraryEoesSharing(std::weak_ptr<ZKFileLibraryEoesViewController> screen)
    : m_screen(std::move(screen))
{
}

void ZKFileLibraryEoesSharing::shareItem(const std::shared_ptr<ZKFileEoesModel>& item, const std::shared_ptr<tov::View>& row)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesSharing::shareItem");
    auto screen = m_screen.lock();
    if (!screen || !item || item->fileURL.empty())
        return;
    present(*screen, tov::ActivityViewController::create({ tov::ActivityItem::fileURL(item->filePath) }), row);
}

void ZKFileLibraryEoesSharing::shareSelection()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesSharing::shareSelection");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    // The paths are copied into the sheet's own items, so a later change of the selection does not
    // alter what is being shared.
    std::vector<tov::ActivityItem> items;
    for (const auto& item : screen->selectedFileModels)
        items.push_back(tov::ActivityItem::fileURL(item->filePath));
    auto sheet = tov::ActivityViewController::create(std::move(items));
    // The activity type alone decides; the completed flag is not looked at. The block captures
    // nothing, so it does its work even when the screen is gone.
    sheet->completionWithItemsHandler = [](const std::string& type, bool, const std::vector<tov::ActivityItem>&, const std::optional<tov::Error>&) {
        if (type == ZKAppGroupShareEoesExtension::kActivityType)
            ZKJXFileEoesLibrary::moveAppGroupCopyFilesToDocument();
    };
    present(*screen, sheet, screen->shareButton);
}

void ZKFileLibraryEoesSharing::saveSelection()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesSharing::saveSelection");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    std::vector<std::string> images;
    std::vector<std::string> videos;
    // Splits the selection into the two lists the queue takes. Folders, archives and videos in a
    // format that cannot be saved are left out without a message, so a mixed selection still saves
    // what it can.
    for (const auto& item : screen->selectedFileModels) {
        if (item->fileType() == ZKFileEoesTypeImage)
            images.push_back(item->filePath);
        else if (item->fileType() == ZKFileEoesTypeVideo && ZKOSFileEoesUtils::isCanSaveVideoFormatForPath(item->filePath))
            videos.push_back(item->filePath);
    }
    auto library = tov::PhotoLibrary::sharedPhotoLibrary();
    switch (library->authorizationStatus()) {
    case tov::AuthorizationStatus::Authorized:
    // Limited access can add to the library, as the engine's own saves do.
    case tov::AuthorizationStatus::Limited:
        // The waiting view goes up before the queue is started, and saveDone takes it down again.
        screen->showCompressVideoActionWaitingView();
        ZKSavePhotosOperationEoesQueue::sharedQueue()->saveImagesFilePathsVideosFilePaths(images, videos);
        break;
    case tov::AuthorizationStatus::NotDetermined:
        // The answer to the request is ignored and this tap saves nothing; once access is given,
        // the user has to choose Save again.
        library->requestAuthorization([](tov::AuthorizationStatus) {});
        break;
    // Any other status, such as denied access, starts no save and only shows the message.
    default:
        screen->showToastMessageAutoDismissAfter(localized("Save failed, please check the permission of the Photo Library"), kPermissionSeconds);
        break;
    }
}

ZKFileLibraryEoesSharing::SaveOutcome ZKFileLibraryEoesSharing::saveOutcome(const std::vector<std::string>& saved, const std::vector<std::string>& failed)
{
    const std::string success = localized("Successed", "Success");
    // The summary starts as plain success and is replaced only when something failed. Three saved
    // and none failed gives "Success" in English, three saved and two failed joins "Success:3"
    // with "Failed:2", and none saved and two failed gives "Failed:2". Two empty lists also leave
    // "Success".
    SaveOutcome outcome { success, !failed.empty(), {} };
    if (!saved.empty() && !failed.empty())
        outcome.summary = ZKLocalizeEoesUtil::joinedPhrases(success + ":" + std::to_string(saved.size()), localized("Failed") + ":" + std::to_string(failed.size()));
    else if (saved.empty() && !failed.empty())
        outcome.summary = localized("Failed") + ":" + std::to_string(failed.size());
    // The comma goes before every name but the first, and only the last path component is used:
    // "/a/x.jpg" and "/b/y.mp4" give "x.jpg,y.mp4".
    for (const auto& path : failed)
        outcome.failedNames += (outcome.failedNames.empty() ? "" : ",") + std::filesystem::path(path).filename().string();
    return outcome;
}

void ZKFileLibraryEoesSharing::saveDone(const tov::Notification& notification)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesSharing::saveDone");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    // The waiting view is removed before any message is shown, and edit mode ends whether or not
    // files failed.
    screen->dismissCompressVideoActionWaitingView();
    screen->setEditing(false, true);
    const auto outcome = saveOutcome(pathsUnder(notification, ZKLibraryEoesNotifications::kSavePhotosSuccessFiles),
        pathsUnder(notification, ZKLibraryEoesNotifications::kSavePhotosFailureFiles));
    // With failures the alert puts the names on a line of their own under the summary, for example
    // "Failed:2:" and below it "x.jpg,y.mp4".
    if (!outcome.anyFailed)
        screen->showTextMessageDismissAfter(outcome.summary, kSummarySeconds);
    else
        ZKSettingsConfig::shareInstance()->showAlertViewWithMessage(outcome.summary + ":\n" + outcome.failedNames);
}
