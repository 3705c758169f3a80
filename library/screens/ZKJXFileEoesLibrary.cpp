/*
 * Reads folders from disk and turns their entries into file items or folder nodes. The fetch
 * methods all end in one, which drops hidden names, builds the items, sorts them and then feeds
 * the background queues. The folder tree grows by getSubFoldersInFolderSubFolderLevel and
 * addChildFolders calling each other one level deeper, while the search and the parent chain start
 * from normalised paths. autoMoveOutFromInbox is read at each call, so changing it affects the
 * next listing, not items already handed out.
 */
#include "library/screens/ZKJXFileEoesLibrary.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/StagedFile.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "library/items/ZKFileParserEoesQueue.h"
#include "library/items/ZKFilesPreviewEoesController.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/items/ZKThumbnailerEoesQueue.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// The notice a user may leave in Documents to say hidden files are on; never listed.
constexpr const char* kHiddenFilesNotice = "You can disable hidden files in the App settings";

std::vector<std::string> hiddenNames()
{
    // Built anew at each call because the notice is matched by its localized name, which depends
    // on the language in use.
    return { "Inbox", ".qimei", ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(kHiddenFilesNotice, kHiddenFilesNotice) };
}

std::string normalised(const std::string& path)
{
    // Works on the text alone, so links are not resolved. "/d/a/../b/" becomes "/d/b/" and the
    // loop then drops the last slash, without which equal folders would compare as different; the
    // size test keeps "/" itself.
    std::string result = fs::path(path).lexically_normal().string();
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

bool isSameOrBelow(const std::string& path, const std::string& base)
{
    // The slash check stops at a name boundary: for base "/d/Doc", "/d/Doc/a" passes and "/d/Doc2"
    // does not. Both paths must be normalised, as a base ending in a slash would match nothing
    // below it.
    return path == base || (path.size() > base.size() && path.starts_with(base) && path[base.size()] == '/');
}

// True when path, below base, is or lies inside something being written.
bool liesInStagedEntry(const std::string& path, const std::string& base)
{
    // Only the parts below base are tested, so a name in base's own path cannot hide the whole
    // tree.
    fs::path relative = fs::path(path).lexically_relative(base);
    return std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return tov::StagedFile::isStagingName(part.string()); });
}

// A real folder: a link to one is not entered, so no walk can loop through a link.
bool isFolderNotLink(const std::string& path)
{
    // Keeps an entry that vanished since the listing from throwing; it then simply counts as no
    // folder.
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

}

std::shared_ptr<ZKJXFileEoesLibrary> ZKJXFileEoesLibrary::shareInstance()
{
    static std::once_flag once;
    static std::shared_ptr<ZKJXFileEoesLibrary> instance;
    std::call_once(once, [] { instance = std::make_shared<ZKJXFileEoesLibrary>(); });
    return instance;
}

bool ZKJXFileEoesLibrary::isHiddenEntryName(const std::string& name) const
{
    // A file or folder being written (or left by a writer that died) is never shown.
    if (tov::StagedFile::isStagingName(name))
        return true;
    // Staging names were dropped above, so they stay hidden even with the switch off.
    if (!autoMoveOutFromInbox)
        return false;
    const auto names = hiddenNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> ZKJXFileEoesLibrary::hiddenEntryNames() const
{
    // Staging names are not in this list, as they are recognised by a test and not by fixed names;
    // code that uses the list has to ask isStagingName as well.
    return autoMoveOutFromInbox ? hiddenNames() : std::vector<std::string>();
}

ZKJXFileEoesLibrary::Items ZKJXFileEoesLibrary::fetchListOfAllCompressVideoFileModelsInDirSortType(const std::optional<std::string>& folder, int64_t sortType)
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::fetchListOfAllCompressVideoFileModelsInDirSortType");
    std::string path = folder ? *folder : ZKFileManagerPaths::pathInDocuments();
    Items items;
    for (const auto& entry : ZKFileManagerPaths::contentsFullPathOfDirectoryAtPath(path)) {
        if (isHiddenEntryName(ZKOSFileEoesUtils::lastPathComponent(entry)))
            continue;
        // Entries that give no item are left out here, which lets the comparators and the queue
        // loop below use each item without a null check.
        if (auto item = ZKFileEoesModel::initWithFilePath(entry))
            items.push_back(std::move(item));
    }
    // Stable: items that compare equal keep the listing's name order.
    switch (sortType) {
    case SortByName:
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->fileName < b->fileName; });
        break;
    case SortByCategory:
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->fileType() > b->fileType(); });
        break;
    case SortByTime:
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->modifyDate() > b->modifyDate(); });
        break;
    default:
        break;
    }
    // Runs after the sort, so work is handed over in the order the list shows. Each listing makes
    // new items and hands them over again.
    for (const auto& item : items) {
        if (item->fileType() == ZKFileEoesTypeVideo)
            ZKFileParserEoesQueue::sharedFileParserQueue()->addFile(item);
        else if (item->fileType() == ZKFileEoesTypeImage)
            ZKThumbnailerEoesQueue::sharedThumbnailerQueue()->addFile(item);
    }
    return items;
}

ZKJXFileEoesLibrary::Items ZKJXFileEoesLibrary::fetchListOfAllCompressVideoFileModelsInDir(const std::optional<std::string>& folder)
{
    return fetchListOfAllCompressVideoFileModelsInDirSortType(folder, SortByName);
}

ZKJXFileEoesLibrary::Items ZKJXFileEoesLibrary::fetchListOfAllCompressVideoFileModelsInParentFileModelSortType(const std::shared_ptr<ZKFileEoesModel>& folder, int64_t sortType)
{
    // A missing folder item is not an error: it becomes nullopt, which the called method reads as
    // Documents.
    return fetchListOfAllCompressVideoFileModelsInDirSortType(folder ? std::optional(folder->filePath) : std::nullopt, sortType);
}

ZKJXFileEoesLibrary::Items ZKJXFileEoesLibrary::fetchListOfAllCompressVideoFileModelsInParentFileModel(const std::shared_ptr<ZKFileEoesModel>& folder)
{
    return fetchListOfAllCompressVideoFileModelsInParentFileModelSortType(folder, SortByName);
}

std::optional<ZKJXFileEoesLibrary::Items> ZKJXFileEoesLibrary::getDeepSearchAllFileModelsInDirFilterKeywords(const std::optional<std::string>& folder, const std::string& keyword)
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::getDeepSearchAllFileModelsInDirFilterKeywords");
    // An empty keyword would match each name. The nullopt also tells "no search" from a search
    // without hits, which answers an empty list.
    if (keyword.empty())
        return std::nullopt;
    std::string wanted = ZKOSFileEoesUtils::lowercased(keyword);
    Items found;
    // The walk lists links but never enters them.
    std::string base = normalised(folder ? *folder : ZKFileManagerPaths::pathInDocuments());
    for (const auto& path : ZKFileManagerPaths::subPathsInDirectory(base)) {
        if (liesInStagedEntry(path, base))
            continue;
        // Only the entry's own name is matched: "trip" finds the folder "Trip" but not
        // "Trip/a.jpg" inside it.
        if (ZKOSFileEoesUtils::lowercased(ZKOSFileEoesUtils::lastPathComponent(path)).find(wanted) == std::string::npos)
            continue;
        if (auto item = ZKFileEoesModel::initWithFilePath(path))
            found.push_back(std::move(item));
    }
    return found;
}

ZKJXFileEoesLibrary::Items ZKJXFileEoesLibrary::getParentDirFileModelsForFilePath(const std::string& path)
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::getParentDirFileModelsForFilePath");
    const std::string documents = normalised(ZKFileManagerPaths::pathInDocuments());
    std::string folder = fs::path(normalised(path)).parent_path().string();
    // Outside Documents there is no chain: walking up to "/" would push screens for
    // system folders.
    if (path.empty() || !isSameOrBelow(folder, documents))
        return {};
    Items chain;
    // Ends only because the check above proved Documents to be this folder or one above it;
    // otherwise the walk would stay at "/", whose parent is itself. For "a/b/c.txt" in Documents
    // it meets b, then puts a in front, giving a, b.
    while (folder != documents) {
        if (auto item = ZKFileEoesModel::initWithFilePath(folder))
            chain.insert(chain.begin(), std::move(item));
        folder = fs::path(folder).parent_path().string();
    }
    return chain;
}

// The level is the one the direct children get, not node's own: Documents at 0 is called with 1,
// and the folders inside those children get 2. The recursion ends at folders without subfolders.
std::vector<std::shared_ptr<ZKFolderEoesModel>> ZKJXFileEoesLibrary::getSubFoldersInFolderSubFolderLevel(const ZKFolderEoesModel& node, int64_t level)
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::getSubFoldersInFolderSubFolderLevel");
    std::vector<std::shared_ptr<ZKFolderEoesModel>> children;
    for (const auto& entry : ZKFileManagerPaths::contentsFullPathOfDirectoryAtPath(node.fullPath)) {
        if (!isFolderNotLink(entry))
            continue;
        if (isHiddenEntryName(ZKOSFileEoesUtils::lastPathComponent(entry)))
            continue;
        auto child = ZKFolderEoesModel::initWithFullPath(entry);
        child->level = level;
        addChildFolders(*child, level + 1);
        children.push_back(std::move(child));
    }
    return children;
}

void ZKJXFileEoesLibrary::addChildFolders(ZKFolderEoesModel& node, int64_t level)
{
    auto children = getSubFoldersInFolderSubFolderLevel(node, level);
    // Appends to what is there, so filling the same node twice would list its children twice.
    node.subFolders.insert(node.subFolders.end(), children.begin(), children.end());
}

std::shared_ptr<ZKFolderEoesModel> ZKJXFileEoesLibrary::fetchListOfAllCompressVideoFoldersInDocument()
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::fetchListOfAllCompressVideoFoldersInDocument");
    auto root = ZKFolderEoesModel::initWithFullPath(ZKFileManagerPaths::pathInDocuments());
    root->level = 0;
    addChildFolders(*root, 1);
    return root;
}

void ZKJXFileEoesLibrary::openAndViewCompressVideoFileForFileModelFromParentViewControllerFileOpenType(const std::shared_ptr<ZKFileEoesModel>& item,
    const std::shared_ptr<tov::ViewController>& parent, int64_t)
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::openAndViewCompressVideoFileForFileModelFromParentViewControllerFileOpenType");
    // A missing item also arrives from openFileForFilePathFromParentViewControllerFileOpenType,
    // which passes on the result of initWithFilePath unchecked and relies on this test.
    if (!item || !parent || item->fileType() == ZKFileEoesTypeFolder)
        return;
    auto preview = ZKFilesPreviewEoesController::create();
    preview->setFileModels({ item });
    parent->presentViewController(preview, true);
}

void ZKJXFileEoesLibrary::openFileForFilePathFromParentViewControllerFileOpenType(const std::string& path,
    const std::shared_ptr<tov::ViewController>& parent, int64_t fileOpenType)
{
    TOV_ASSERT_MAIN_THREAD("ZKJXFileEoesLibrary::openFileForFilePathFromParentViewControllerFileOpenType");
    openAndViewCompressVideoFileForFileModelFromParentViewControllerFileOpenType(ZKFileEoesModel::initWithFilePath(path), parent, fileOpenType);
}

std::string ZKJXFileEoesLibrary::freeDiskSpace()
{
    return ZKStringFormat::humanReadableStringFromBytes(ZKFileManagerPaths::freeDiskSpaceInBytes());
}
