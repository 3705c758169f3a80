#pragma once

// Applies one change block in named steps. Files are copied and probed before the
// index transaction opens, so the transaction stays short and a bad file fails the
// change before anything shows; whatever fails then leaves only the staging folder,
// which goes with it. The files go into place last, inside the transaction: a kill
// before the commit leaves files no row names, which the journal lets the next open
// remove. Access and the user's confirmation are asked for before; this only does.
// The library's change queue only; lives for one change.

#include "platform/foundation/ErrorOr.h"
#include "platform/photos/PhotoChange.h"
#include "platform/photos/internal/AssetRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {

class AssetChangeRequest;
class ChangeTransaction;
class MediaProber;
class PhotoIndex;

namespace photos {

class StagingFolder;

class PhotoChangeApplier {
public:
    struct Library {
        PhotoIndex& index;
        MediaProber& prober;
        // The library folder: media/, offloaded/ and tmp/ (staging) inside.
        std::string root;
        // Under limited access what the app creates is shared with it at once.
        bool limitedAccess { false };
    };

    PhotoChangeApplier(Library library, ChangeTransaction& transaction);
    ~PhotoChangeApplier();

    // Every step, in order; what the change did, for the observers.
    ErrorOr<PhotoChange> run();

private:
    struct StagedAsset {
        AssetRecord record;
        std::string stagedPath;
        std::string finalPath;
        // For image data, which is named when the index is locked.
        std::string generatedExtension;
        bool moved { false };
    };

    ErrorOr<void> stageFiles();
    ErrorOr<void> writeJournal();
    // The index transaction: every step inside it, then the commit; on failure the
    // moved files are taken out and the transaction rolled back.
    ErrorOr<void> applyToIndex();
    // After the commit: the files of assets deleted for good.
    void removePurgedFiles();

    ErrorOr<StagedAsset> stageFile(const AssetChangeRequest& request);
    ErrorOr<void> nameImageData();
    ErrorOr<void> insertStagedAssets();
    ErrorOr<void> applyEdits();
    ErrorOr<void> applyCollectionRequests();
    ErrorOr<void> deleteAssets();
    ErrorOr<void> restoreAssets();
    ErrorOr<void> deleteCollections();
    ErrorOr<void> moveFilesIntoPlace();

    Library m_library;
    ChangeTransaction& m_transaction;
    const double m_now;
    PhotoChange m_change;
    // The change's own folder under tmp/, locked while it runs: staged copies, and the
    // journal that lets the next open undo what a kill left half done.
    std::unique_ptr<StagingFolder> m_staging;
    std::vector<StagedAsset> m_staged;
    // The assets the requests edit, in request order.
    std::vector<AssetRecord> m_edited;
    std::vector<AssetRecord> m_purged;
};

} // namespace photos

} // namespace tov
