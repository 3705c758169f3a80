// The library service's ways in: the share extension's "Copies" folder, the Inbox and
// files handed over by other apps.

#include "library/screens/ZKJXFileEoesLibrary.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/screens/ZKLibraryFileTransfer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StagedFile.h"
#include "platform/media/FileURL.h"

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// The name a file gets when the name it came with is no name at all.
constexpr const char* kFallbackFileName = "File";

// The first argument is the lookup key and the second the text used by default, so the key has to
// stay spelled exactly as it is.
std::string successText() { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Successed", "Success"); }
std::string failedText() { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Failed", "Failed"); }

void showTip(const std::string& text) { ZKSettingsConfig::shareInstance()->showTipViewWithMessage(text); }

// Tells the root library screen which item to show: the destination relative to the
// app's home, or nothing.
void postCopiedFiles(const std::optional<std::string>& destination)
{
    // The object stays null without a destination, and also when the destination has no form
    // relative to home. The notification is posted either way, so observers must accept a null
    // object.
    std::shared_ptr<void> object;
    if (destination) {
        if (auto relative = ZKFileManagerPaths::relatedFilePathForFullFilePath(*destination))
            object = std::make_shared<std::string>(*relative);
    }
    tov::NotificationCenter::defaultCenter()->postNotificationName(ZKJXFileEoesLibrary::kCopiedFilesNotification, object);
}

// The name is cut to one component before it is joined to Documents, so "../x" can only become "x"
// there and ".." becomes "File". The result is a path that was free when asked for, not a
// reservation.
std::string freeDestinationInDocuments(const std::string& outsideName)
{
    auto name = ZKLibraryFileTransfer::safeFileName(outsideName, kFallbackFileName);
    return ZKFileManagerPaths::renameFileNameForDestFilePath(ZKFileManagerPaths::pathInDocuments(name));
}

}

std::optional<std::string> ZKJXFileEoesLibrary::documentPath()
{
    // The path is kept while the device stays the same; the folder is made again
    // whenever it is missing.
    static std::mutex mutex;
    static std::string cachedHome;
    static std::string cachedPath;
    auto sandbox = tov::Sandbox::current();
    std::lock_guard lock(mutex);
    // A changed home means the cached path points into another container, so both strings are
    // replaced together. The lock also covers the folder check below and the copy made by the
    // return.
    if (cachedPath.empty() || cachedHome != sandbox->home().string()) {
        cachedHome = sandbox->home().string();
        cachedPath = (sandbox->groupContainerDirectory() / kAppGroupCopiesFolderName).string();
    }
    if (!ZKFileManagerPaths::isFileExists(cachedPath)) {
        std::error_code error;
        // With an error code the call reports failure instead of throwing, and missing parent
        // folders are made too.
        fs::create_directories(cachedPath, error);
        if (error) {
            tov::logLine(cachedPath + "路径创建失败:" + error.message());
            return std::nullopt;
        }
        tov::logLine(cachedPath + "路径创建成功!");
    }
    return cachedPath;
}

// Gives file URLs, not paths. A folder that cannot be made and an empty folder both give an empty
// list, so callers cannot tell them apart.
std::vector<std::string> ZKJXFileEoesLibrary::fetechAllResource()
{
    auto folder = documentPath();
    if (!folder)
        return {};
    std::vector<std::string> urls;
    for (const auto& entry : ZKFileManagerPaths::contentsFullPathOfDirectoryAtPath(*folder)) {
        // A file the extension is still writing is not the extension's to give yet.
        if (tov::StagedFile::isStagingName(ZKOSFileEoesUtils::lastPathComponent(entry)))
            continue;
        urls.push_back(ZKFileEoesModel::fileURLForPath(entry));
    }
    return urls;
}

// True when at least one file moved, even if others failed. With nothing waiting it returns false
// without a tip or a notification.
bool ZKJXFileEoesLibrary::moveAppGroupCopyFilesToDocument()
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::moveAppGroupCopyFilesToDocument");
    auto urls = fetechAllResource();
    if (urls.empty())
        return false;
    int moved = 0;
    int failed = 0;
    // Only the latest success and the latest failure are kept: the notification can name one item
    // and the tip has room for one reason.
    std::optional<std::string> lastDestination;
    std::string lastMovedName;
    std::optional<tov::Error> lastError;
    for (const auto& url : urls) {
        std::string source = tov::filePathFromURL(url);
        std::string name = ZKOSFileEoesUtils::lastPathComponent(source);
        // The free name is looked up just before each move, so it takes the files moved earlier in
        // this loop into account. Should the name be taken in between, moveItem fails rather than
        // replacing, and the file counts as failed.
        std::string destination = freeDestinationInDocuments(name);
        if (auto result = ZKLibraryFileTransfer::moveItem(source, destination); result.isError()) {
            ++failed;
            lastError = result.releaseError();
        } else {
            ++moved;
            lastDestination = destination;
            lastMovedName = name;
        }
    }
    std::string reason = lastError ? lastError->localizedDescription() : std::string();
    // A single file is reported by name or by its error. With three files of which one fails, the
    // tip joins "Success: 2", "Failed: 1" and the last reason; without failures it is just the
    // success text.
    if (urls.size() == 1)
        showTip(moved ? ZKLocalizeEoesUtil::joinedPhrases(successText(), lastMovedName) : ZKLocalizeEoesUtil::joinedPhrases(failedText(), reason));
    else if (!failed)
        showTip(successText());
    else
        showTip(ZKLocalizeEoesUtil::joinedPhrases(
            ZKLocalizeEoesUtil::joinedPhrases(successText() + ": " + std::to_string(moved), failedText() + ": " + std::to_string(failed)), reason));
    // Posted even when every move failed, then with a null object.
    postCopiedFiles(lastDestination);
    return moved > 0;
}

// Returns the new path in Documents. When the move fails, TRY hands its error to the caller, and
// no tip is shown here.
tov::ErrorOr<std::string> ZKJXFileEoesLibrary::moveFileToDocFromInbox(const std::string& path)
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::moveFileToDocFromInbox");
    std::string destination = freeDestinationInDocuments(ZKOSFileEoesUtils::lastPathComponent(path));
    TRY(ZKLibraryFileTransfer::moveItem(path, destination));
    return destination;
}

bool ZKJXFileEoesLibrary::handleOpenAppFromOtherAppForFile(const std::string& fileURL)
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::handleOpenAppFromOtherAppForFile");
    // Anything but a file URL is turned down silently; tips and notifications start only once
    // there is a path to work with.
    if (!fileURL.starts_with("file://"))
        return false;
    std::string path = tov::filePathFromURL(fileURL);
    if (path.empty())
        return false;

    // Starts as the path itself, which is the final answer for a file already under the app's home
    // that is not moved out of the Inbox. Such a file counts as a success and stays where it is.
    tov::ErrorOr<std::string> received = path;
    if (!ZKFileManagerPaths::isFileExists(path)) {
        received = tov::Error::fromErrno(ENOENT, path);
    } else if (ZKFileManagerPaths::isInAppHomePath(path)) {
        // Only Inbox files are moved, and only while the setting is on. A file from outside the
        // home is copied below instead, so the other app keeps its original.
        if (shareInstance()->autoMoveOutFromInbox && ZKFileManagerPaths::isInInboxPath(path))
            received = shareInstance()->moveFileToDocFromInbox(path);
    } else {
        // Security-scoped access and file coordination have nothing to do here: the
        // file is read directly and copied as a new file.
        std::string destination = freeDestinationInDocuments(ZKOSFileEoesUtils::lastPathComponent(path));
        if (auto copied = ZKLibraryFileTransfer::copyFile(path, destination); copied.isError())
            received = copied.releaseError();
        else
            received = destination;
    }

    bool success = !received.isError();
    // Runs in place when called on the main thread.
    tov::dispatchSyncMain([&] {
        // The block captures locals by reference, which holds only because the dispatch is
        // synchronous. An asynchronous one would outlive them.
        if (success) {
            showTip(ZKLocalizeEoesUtil::joinedPhrases(successText(), ZKOSFileEoesUtils::lastPathComponent(received.value())));
            postCopiedFiles(received.value());
        } else {
            showTip(ZKLocalizeEoesUtil::joinedPhrases(failedText(), received.error().localizedDescription()));
            postCopiedFiles(std::nullopt);
        }
    });
    return success;
}
