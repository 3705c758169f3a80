// PhotoLibrary: applying change blocks (creation, edits, albums, deletion with the
// user's confirmation, restore). Runs on the change queue only.

#include "platform/photos/PhotoLibrary.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SystemText.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/MediaProber.h"
#include "platform/photos/PhotoChange.h"
#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/FileStore.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/PhotoIndex.h"
#include "platform/photos/internal/StagingFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>

namespace tov {

namespace {

constexpr const char* kNextImageNumberKey = "nextImageNumber";

double wallNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Error accessError(AuthorizationStatus status)
{
    if (status == AuthorizationStatus::Restricted)
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::AccessRestricted, "Access to the photo library is restricted.");
    return Error::make(kPhotosErrorDomain, PhotosErrorCode::AccessUserDenied, "The user has not allowed access to the photo library.");
}

struct StagedAsset {
    AssetRecord record;
    std::string stagedPath;
    std::string finalPath;
    // For image data, which is named when the index is locked.
    std::string generatedExtension;
    bool moved { false };
};

// The system's question, in the user's language: it names the app and how many
// photos, videos or items (a mix) are to go.
std::string deletionQuestion(const std::string& applicationName, const std::vector<AssetRecord>& records)
{
    bool allImages = true;
    bool allVideos = true;
    for (const auto& record : records) {
        allImages = allImages && record.mediaType == AssetMediaType::Image;
        allVideos = allVideos && record.mediaType == AssetMediaType::Video;
    }
    const auto count = static_cast<int64_t>(records.size());
    if (count == 1) {
        if (allImages)
            return SystemText::formatted("Allow \u201C%@\u201D to delete this photo?", applicationName);
        if (allVideos)
            return SystemText::formatted("Allow \u201C%@\u201D to delete this video?", applicationName);
        return SystemText::formatted("Allow \u201C%@\u201D to delete this item?", applicationName);
    }
    if (allImages)
        return SystemText::formatted("Allow \u201C%@\u201D to delete %ld photos?", applicationName, count);
    if (allVideos)
        return SystemText::formatted("Allow \u201C%@\u201D to delete %ld videos?", applicationName, count);
    return SystemText::formatted("Allow \u201C%@\u201D to delete %ld items?", applicationName, count);
}

// The values a change request sets (creation date, location, favorite, hidden), the
// same for a new asset as for an edited one.
void applyRequestedValues(const AssetChangeRequest& request, AssetRecord& record)
{
    if (request.newCreationDate())
        record.creationDate = *request.newCreationDate();
    if (request.newLocation())
        record.location = *request.newLocation();
    if (request.newFavorite())
        record.favorite = *request.newFavorite();
    if (request.newHidden())
        record.hidden = *request.newHidden();
}

} // namespace

void PhotoLibrary::performChanges(std::function<void()> changes, std::function<void(bool, std::optional<Error>)> completion)
{
    auto self = shared_from_this();
    m_changeQueue->async([self, changes = std::move(changes), completion = std::move(completion)]() mutable {
        auto callbackQueue = self->m_callbackQueue;
        self->runChanges(changes, false, [&callbackQueue, completion = std::move(completion)](ErrorOr<void> result) mutable {
            callbackQueue->async([completion = std::move(completion), result = std::move(result)] {
                if (!completion)
                    return;
                if (result.isError())
                    completion(false, result.error());
                else
                    completion(true, std::nullopt);
            });
        });
        callbackQueue.reset();
        releaseOffLibraryQueues(std::move(self));
    });
}

ErrorOr<void> PhotoLibrary::performChangesAndWait(std::function<void()> changes)
{
    ErrorOr<void> outcome;
    m_changeQueue->sync([&] {
        runChanges(changes, false, [&](ErrorOr<void> result) { outcome = std::move(result); });
    });
    return outcome;
}

ErrorOr<void> PhotoLibrary::performSystemChangesAndWait(std::function<void()> changes)
{
    ErrorOr<void> outcome;
    m_changeQueue->sync([&] {
        runChanges(changes, true, [&](ErrorOr<void> result) { outcome = std::move(result); });
    });
    return outcome;
}

void PhotoLibrary::runChanges(const std::function<void()>& changes, bool asSystem, std::function<void(ErrorOr<void>)> done)
{
    ChangeTransaction transaction;
    {
        ChangeTransaction::Scope scope(transaction);
        if (changes)
            changes();
    }
    auto change = apply(transaction, asSystem);
    if (change.isError()) {
        logLine("PhotoLibrary: change failed: " + change.error().toString());
        done(change.releaseError());
        return;
    }
    if (!change->isEmpty())
        notifyObservers(change.releaseValue());
    done({});
}

ErrorOr<void> PhotoLibrary::ensureWriteAccess()
{
    auto status = authorizationStatusForAccessLevel(AccessLevel::ReadWrite);
    if (status == AuthorizationStatus::NotDetermined) {
        // The first change asks, as the system does. The answer is taken directly, not
        // through the callback queue, which may itself be waiting on this change.
        std::promise<AuthorizationStatus> answered;
        auto answer = answered.get_future();
        requestAccess(
            AccessLevel::ReadWrite, [&answered](AuthorizationStatus result) { answered.set_value(result); }, true);
        status = answer.get();
    }
    if (status == AuthorizationStatus::Authorized || status == AuthorizationStatus::Limited)
        return {};
    return accessError(status);
}

ErrorOr<void> PhotoLibrary::confirmDeletion(const std::vector<std::string>& identifiers)
{
    std::vector<AssetRecord> records;
    bool permanently = true;
    for (const auto& identifier : identifiers) {
        if (auto record = TRY(m_index->assetWithIdentifier(identifier))) {
            permanently = permanently && record->deletedDate.has_value();
            records.push_back(*record);
        }
    }
    if (records.empty())
        return {};
    std::shared_ptr<ConfirmationPrompt> prompt;
    {
        std::lock_guard lock(m_mutex);
        prompt = m_confirmationPrompt.lock();
    }
    Error refused = Error::make(kPhotosErrorDomain, PhotosErrorCode::UserCancelled, "The user did not allow the deletion.");
    if (!prompt) {
        logLine("PhotoLibrary: no confirmation prompt is set; deletion refused");
        return refused;
    }
    ConfirmationRequest request;
    request.title = deletionQuestion(m_configuration.applicationName, records);
    if (permanently)
        request.message = SystemText::localized("This cannot be undone.");
    else if (records.size() == 1)
        request.message = SystemText::localized("It will be moved to Recently Deleted.");
    else
        request.message = SystemText::localized("They will be moved to Recently Deleted.");
    request.confirmButtonTitle = SystemText::localized("Delete");
    request.cancelButtonTitle = SystemText::localized("Don\u2019t Allow");
    for (const auto& record : records)
        request.assetIdentifiers.push_back(record.localIdentifier);

    auto answered = std::make_shared<std::promise<bool>>();
    auto once = std::make_shared<std::once_flag>();
    auto answer = answered->get_future();
    DispatchQueue::main()->async([prompt, request, answered, once] {
        prompt->confirm(request, [answered, once](bool confirmed) {
            std::call_once(*once, [&] { answered->set_value(confirmed); });
        });
    });
    if (!answer.get())
        return refused;
    return {};
}

// Applies one change block in named steps. Files are copied and probed before the
// index transaction opens, so the transaction stays short and a bad file fails the
// change before anything shows; whatever fails then leaves only the staging folder,
// which goes with it. The files go into place last, inside the transaction: a kill
// before the commit leaves files no row names, which the journal lets the next open
// remove. Change queue only; lives for one apply.
class PhotoLibrary::ChangeApplication {
public:
    ChangeApplication(PhotoLibrary& library, ChangeTransaction& transaction)
        : m_library(library)
        , m_index(*library.m_index)
        , m_transaction(transaction)
        , m_now(wallNow())
    {
    }

    ErrorOr<void> stageFiles();
    ErrorOr<void> writeJournal();
    // The index transaction: every step inside it, then the commit; on failure the
    // moved files are taken out and the transaction rolled back.
    ErrorOr<void> applyToIndex();
    // After the commit: the files of assets deleted for good.
    void removePurgedFiles();

    PhotoChange change;

private:
    ErrorOr<StagedAsset> stageFile(const AssetChangeRequest& request);
    ErrorOr<void> nameImageData();
    ErrorOr<void> insertStagedAssets();
    ErrorOr<void> applyEdits();
    ErrorOr<void> applyCollectionRequests();
    ErrorOr<void> deleteAssets();
    ErrorOr<void> restoreAssets();
    ErrorOr<void> deleteCollections();
    ErrorOr<void> moveFilesIntoPlace();

    PhotoLibrary& m_library;
    PhotoIndex& m_index;
    ChangeTransaction& m_transaction;
    const double m_now;
    // The change's own folder under tmp/, locked while it runs: staged copies, and the
    // journal that lets the next open undo what a kill left half done.
    std::unique_ptr<photos::StagingFolder> m_staging;
    std::vector<StagedAsset> m_staged;
    // The assets the requests edit, in request order.
    std::vector<AssetRecord> m_edited;
    std::vector<AssetRecord> m_purged;
};

ErrorOr<void> PhotoLibrary::ChangeApplication::stageFiles()
{
    bool touchesFiles = !m_transaction.deletedAssets.empty()
        || std::any_of(m_transaction.assetRequests.begin(), m_transaction.assetRequests.end(),
            [](const auto& request) { return request->source() != AssetChangeRequest::Source::None; });
    if (touchesFiles)
        m_staging = TRY(photos::StagingFolder::create(m_library.stagingFolder()));
    for (const auto& request : m_transaction.assetRequests) {
        if (request->source() != AssetChangeRequest::Source::None) {
            m_staged.push_back(TRY(stageFile(*request)));
            continue;
        }
        auto record = TRY(m_index.assetWithIdentifier(request->targetIdentifier()));
        if (!record || record->deletedDate)
            return Error::make(kPhotosErrorDomain, PhotosErrorCode::IdentifierNotFound, "No asset " + request->targetIdentifier());
        m_edited.push_back(*record);
    }
    return {};
}

// A copy of the request's file (or data) in the staging folder, probed, and the record
// it will be inserted with.
ErrorOr<StagedAsset> PhotoLibrary::ChangeApplication::stageFile(const AssetChangeRequest& request)
{
    StagedAsset item;
    std::string name = photos::makeUUID();
    item.stagedPath = m_staging->pathFor(name);
    std::string originalFilename;
    if (request.source() == AssetChangeRequest::Source::ImageData) {
        TRY(photos::writeFileExclusive(item.stagedPath, request.sourceData()));
    } else {
        originalFilename = photos::lastPathComponent(request.sourcePath());
        if (originalFilename.empty())
            return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidParameter, "Not a file: " + request.sourcePath());
        TRY(photos::copyFileExclusive(request.sourcePath(), item.stagedPath));
    }
    auto probed = TRY(m_library.m_prober->probe(item.stagedPath));
    bool wantsVideo = request.source() == AssetChangeRequest::Source::VideoFile;
    if ((probed.mediaType == AssetMediaType::Video) != wantsVideo) {
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource,
            std::string("The file is not ") + (wantsVideo ? "a video" : "an image") + ": " + request.sourcePath());
    }
    struct stat info { };
    ::stat(item.stagedPath.c_str(), &info);

    AssetRecord& record = item.record;
    takeProbedFacts(record, probed);
    record.localIdentifier = request.targetIdentifier();
    if (!record.creationDate)
        record.creationDate = m_now;
    record.modificationDate = m_now;
    record.addedDate = m_now;
    // Image data has no name of its own: it gets the next IMG_ number once the
    // index is locked, so two processes never hand out the same one.
    record.originalFilename = originalFilename;
    item.generatedExtension = probed.preferredExtension;
    record.storedFilename = name + "." + (probed.preferredExtension.empty() ? "bin" : probed.preferredExtension);
    record.fileSize = static_cast<uint64_t>(info.st_size);
    item.finalPath = m_library.m_configuration.rootPath + "/media/" + record.storedFilename;
    applyRequestedValues(request, record);
    return item;
}

ErrorOr<void> PhotoLibrary::ChangeApplication::writeJournal()
{
    if (!m_staging)
        return {};
    std::vector<std::string> journal;
    for (const auto& item : m_staged)
        journal.push_back(item.record.storedFilename);
    // Every asset the change may remove for good; one that stays in the index
    // keeps its file whatever the journal says.
    for (const auto& identifier : m_transaction.deletedAssets) {
        if (auto record = TRY(m_index.assetWithIdentifier(identifier)))
            journal.push_back(record->storedFilename);
    }
    return m_staging->writeJournal(journal);
}

ErrorOr<void> PhotoLibrary::ChangeApplication::applyToIndex()
{
    TRY(m_index.begin());
    auto result = [&]() -> ErrorOr<void> {
        TRY(nameImageData());
        TRY(insertStagedAssets());
        TRY(applyEdits());
        TRY(applyCollectionRequests());
        TRY(deleteAssets());
        TRY(restoreAssets());
        TRY(deleteCollections());
        TRY(moveFilesIntoPlace());
        return m_index.commit();
    }();
    if (result.isError()) {
        // Taken out again while the index is still locked, so no other process's open
        // sees them unnamed and takes them in.
        for (const auto& item : m_staged) {
            if (item.moved)
                ::unlink(item.finalPath.c_str());
        }
        m_index.rollback();
    }
    return result;
}

ErrorOr<void> PhotoLibrary::ChangeApplication::nameImageData()
{
    int64_t nextImageNumber = 1;
    if (auto stored = TRY(m_index.metaValue(kNextImageNumberKey)))
        nextImageNumber = std::stoll(*stored);
    const int64_t firstImageNumber = nextImageNumber;
    for (auto& item : m_staged) {
        if (!item.record.originalFilename.empty())
            continue;
        std::string extension = item.generatedExtension;
        for (auto& c : extension)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        char text[32];
        std::snprintf(text, sizeof text, "IMG_%04lld.", static_cast<long long>(nextImageNumber++ % 10000));
        item.record.originalFilename = text + extension;
    }
    if (nextImageNumber != firstImageNumber)
        TRY(m_index.setMetaValue(kNextImageNumberKey, std::to_string(nextImageNumber)));
    return {};
}

ErrorOr<void> PhotoLibrary::ChangeApplication::insertStagedAssets()
{
    const bool limited = m_library.authorizationStatusForAccessLevel(AccessLevel::ReadWrite) == AuthorizationStatus::Limited;
    for (auto& item : m_staged) {
        TRY(m_index.insertAsset(item.record));
        // Under limited access, what the app creates is shared with it at once.
        if (limited)
            TRY(m_index.addAllowedIdentifier(item.record.localIdentifier));
        change.insertedAssetIdentifiers.insert(item.record.localIdentifier);
    }
    return {};
}

ErrorOr<void> PhotoLibrary::ChangeApplication::applyEdits()
{
    size_t editIndex = 0;
    for (const auto& request : m_transaction.assetRequests) {
        if (request->source() != AssetChangeRequest::Source::None)
            continue;
        AssetRecord& record = m_edited[editIndex++];
        applyRequestedValues(*request, record);
        record.modificationDate = m_now;
        TRY(m_index.updateAsset(record));
        change.changedAssetIdentifiers.insert(record.localIdentifier);
    }
    return {};
}

ErrorOr<void> PhotoLibrary::ChangeApplication::applyCollectionRequests()
{
    for (const auto& request : m_transaction.collectionRequests) {
        const auto& identifier = request->targetIdentifier();
        if (request->isCreation()) {
            AlbumRecord album;
            album.localIdentifier = identifier;
            album.title = request->newTitle().value_or("");
            album.creationDate = m_now;
            TRY(m_index.insertAlbum(album));
            change.insertedCollectionIdentifiers.insert(identifier);
        } else {
            if (TRY(m_index.albums({ identifier }, std::nullopt, false)).empty())
                return Error::make(kPhotosErrorDomain, PhotosErrorCode::IdentifierNotFound, "No album " + identifier);
            if (request->newTitle())
                TRY(m_index.setAlbumTitle(identifier, *request->newTitle()));
            change.changedCollectionIdentifiers.insert(identifier);
        }
        for (const auto& asset : request->addedIdentifiers())
            TRY(m_index.addToAlbum(identifier, asset));
        for (const auto& asset : request->removedIdentifiers())
            TRY(m_index.removeFromAlbum(identifier, asset));
    }
    return {};
}

// A first deletion moves an asset to Recently Deleted; deleting it there purges it.
ErrorOr<void> PhotoLibrary::ChangeApplication::deleteAssets()
{
    for (const auto& identifier : m_transaction.deletedAssets) {
        auto record = TRY(m_index.assetWithIdentifier(identifier));
        if (!record)
            continue;
        for (const auto& album : TRY(m_index.albumsContaining(identifier, false)))
            change.changedCollectionIdentifiers.insert(album.localIdentifier);
        if (record->deletedDate) {
            TRY(m_index.purge(identifier));
            m_purged.push_back(*record);
        } else {
            TRY(m_index.markDeleted(identifier, m_now));
        }
        change.removedAssetIdentifiers.insert(identifier);
    }
    return {};
}

ErrorOr<void> PhotoLibrary::ChangeApplication::restoreAssets()
{
    for (const auto& identifier : m_transaction.restoredAssets) {
        auto record = TRY(m_index.assetWithIdentifier(identifier));
        if (!record || !record->deletedDate)
            continue;
        TRY(m_index.restore(identifier));
        change.insertedAssetIdentifiers.insert(identifier);
    }
    return {};
}

ErrorOr<void> PhotoLibrary::ChangeApplication::deleteCollections()
{
    for (const auto& identifier : m_transaction.deletedCollections) {
        TRY(m_index.deleteAlbum(identifier));
        change.removedCollectionIdentifiers.insert(identifier);
    }
    return {};
}

ErrorOr<void> PhotoLibrary::ChangeApplication::moveFilesIntoPlace()
{
    for (auto& item : m_staged) {
        TRY(photos::moveFile(item.stagedPath, item.finalPath));
        item.moved = true;
    }
    return {};
}

void PhotoLibrary::ChangeApplication::removePurgedFiles()
{
    for (const auto& record : m_purged)
        ::unlink(m_library.storedFilePath(record).c_str());
}

ErrorOr<PhotoChange> PhotoLibrary::apply(ChangeTransaction& transaction, bool asSystem)
{
    if (transaction.isEmpty())
        return PhotoChange {};
    if (!asSystem) {
        TRY(ensureWriteAccess());
        if (!transaction.deletedAssets.empty())
            TRY(confirmDeletion(transaction.deletedAssets));
    }
    ChangeApplication application(*this, transaction);
    TRY(application.stageFiles());
    TRY(application.writeJournal());
    TRY(application.applyToIndex());
    application.removePurgedFiles();
    return std::move(application.change);
}

} // namespace tov
