#pragma once

// The library service behind the "My Creation" screens: lists a folder as sorted
// items without the entries the user must not see, hands the listed videos and images
// to the background queues, searches a folder tree by name, walks the folder tree and
// the chain of folders above a file, opens files in the quick-look preview, reports
// the free space for the header, and brings files into Documents from the share
// extension's "Copies" folder, from the Inbox and from other apps.
// One shared instance for the process (shareInstance). Main thread only: listings,
// moves and tips are synchronous; only the queues do background work. No walk follows
// a link: a link to a folder is listed as an entry but never entered or made a node.

#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKFolderEoesModel.h"
#include "platform/foundation/ErrorOr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class ViewController;
}

class ZKJXFileEoesLibrary {
public:
    using Items = std::vector<std::shared_ptr<ZKFileEoesModel>>;

    // Posted on the main thread after files came into Documents; the object is the
    // path (std::string) of the item to show, relative to the app's home, or none.
    static constexpr const char* kCopiedFilesNotification = "KEY_COPIED_FILES_NOTIFICATION";
    // The share extension's folder inside the app group's container.
    static constexpr const char* kAppGroupCopiesFolderName = "Copies";

    enum SortType : int64_t {
        // By name, plain byte comparison: "B" before "a", "10" before "9".
        SortByName = 0,
        // By type code, highest first (unknown 9, folders 8, ... text 0).
        SortByCategory = 1,
        // Newest first.
        SortByTime = 2,
    };

    static std::shared_ptr<ZKJXFileEoesLibrary> shareInstance();

    // While true (from creation on), listings and the folder tree leave out "Inbox",
    // ".qimei" and the hidden-files notice, and files opened from the Inbox are moved
    // into Documents.
    bool autoMoveOutFromInbox { true };
    // What the library screen's Copy action remembered for a later paste.
    Items copiedFileModels;

    // The folder's items (Documents for none), sorted; equal items keep name order.
    // Other sort types keep name order. Videos go to the media-information queue,
    // images to the thumbnail queue. A folder that cannot be read gives no items.
    Items fetchListOfAllCompressVideoFileModelsInDirSortType(const std::optional<std::string>& folder, int64_t sortType);
    Items fetchListOfAllCompressVideoFileModelsInDir(const std::optional<std::string>& folder);
    Items fetchListOfAllCompressVideoFileModelsInParentFileModelSortType(const std::shared_ptr<ZKFileEoesModel>& folder, int64_t sortType);
    Items fetchListOfAllCompressVideoFileModelsInParentFileModel(const std::shared_ptr<ZKFileEoesModel>& folder);

    // Every entry below the folder (Documents for none), at any depth and hidden ones
    // included, whose lower-cased name contains the lower-cased keyword, in walk order
    // (a folder before its content, names in order). Nothing for an empty keyword.
    std::optional<Items> getDeepSearchAllFileModelsInDirFilterKeywords(const std::optional<std::string>& folder, const std::string& keyword);

    // The folders between Documents (left out) and the path's own folder (included),
    // outermost first; folders that no longer exist are left out. Empty for a path
    // outside Documents and for Documents itself.
    Items getParentDirFileModelsForFilePath(const std::string& path);

    // One level of the folder tree below node, each child's own levels filled in.
    std::vector<std::shared_ptr<ZKFolderEoesModel>> getSubFoldersInFolderSubFolderLevel(const ZKFolderEoesModel& node, int64_t level);
    // The whole tree: Documents at level 0.
    std::shared_ptr<ZKFolderEoesModel> fetchListOfAllCompressVideoFoldersInDocument();

    // Presents the quick-look preview of a file (not of a folder or nothing), animated.
    // The open type is not used.
    void openAndViewCompressVideoFileForFileModelFromParentViewControllerFileOpenType(const std::shared_ptr<ZKFileEoesModel>& item,
        const std::shared_ptr<tov::ViewController>& parent, int64_t fileOpenType);
    void openFileForFilePathFromParentViewControllerFileOpenType(const std::string& path,
        const std::shared_ptr<tov::ViewController>& parent, int64_t fileOpenType);

    // Moves a file of the Inbox into Documents under its own name made unique;
    // answers the destination, or why nothing was moved.
    tov::ErrorOr<std::string> moveFileToDocFromInbox(const std::string& path);

    // The free space of the device's data volume in 1024-based units ("12.50 GB").
    static std::string freeDiskSpace();
    // The app group's "Copies" folder, created when missing (the outcome is logged);
    // none when it can be neither found nor made.
    static std::optional<std::string> documentPath();
    // File URLs of the entries of "Copies" (top level, hidden ones included, staging
    // files of a writer still at work left out); empty without the folder.
    static std::vector<std::string> fetechAllResource();
    // Moves every entry of "Copies" into Documents under a free name, shows one tip of
    // the outcome and posts kCopiedFilesNotification with the last moved destination.
    // With nothing to move: false, no tip, no notification. True when one moved.
    static bool moveAppGroupCopyFilesToDocument();
    // A file handed over by another app (a file URL): one in the Inbox is moved out,
    // one elsewhere in the app's home is used where it is, any other is copied into
    // Documents under a free name (its original stays). Shows "Successed" or "Failed"
    // with the reason and posts kCopiedFilesNotification (no object on failure).
    // False for anything that is not a file URL, and when nothing came in.
    static bool handleOpenAppFromOtherAppForFile(const std::string& fileURL);

    // Whether a listing leaves this name out (exact, case-sensitive).
    bool isHiddenEntryName(const std::string& name) const;
    // The names a listing leaves out now (none while autoMoveOutFromInbox is off), for
    // work that lists folders off the main thread.
    std::vector<std::string> hiddenEntryNames() const;

private:
    void addChildFolders(ZKFolderEoesModel& node, int64_t level);
};
