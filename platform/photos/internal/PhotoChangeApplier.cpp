/*
 * Carries out one change in four ordered stages: stage and probe the files, journal their names,
 * update the index in one transaction, then unlink purged files. The stages hand work on through
 * members: m_staged holds the new assets, m_edited the records to update, m_purged the records
 * whose files go after the commit, and m_change what observers are told. New assets are inserted
 * before the collection requests run, so an album can take in an asset created by the same change.
 * The first failing stage ends the run.
 */
#include "platform/photos/internal/PhotoChangeApplier.h"

#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/MediaProber.h"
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

namespace tov::photos {

namespace {

constexpr const char* kNextImageNumberKey = "nextImageNumber";

double wallNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The values a change request sets (creation date, location, favorite, hidden), the
// same for a new asset as for an edited one.
void applyRequestedValues(const AssetChangeRequest& request, AssetRecord& record)
{
    // A value the request leaves unset keeps what the record already has, so a probed date or a
    // stored flag survives.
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

// The time is read once, so the dates this change stamps on its assets and albums are all the same
// instant.
PhotoChangeApplier::PhotoChangeApplier(Library library, ChangeTransaction& transaction)
    : m_library(std::move(library))
    , m_transaction(transaction)
    , m_now(wallNow())
{
}

// Defined here because the header only forward-declares StagingFolder, and destroying the
// unique_ptr needs the complete type.
PhotoChangeApplier::~PhotoChangeApplier() = default;

ErrorOr<PhotoChange> PhotoChangeApplier::run()
{
    TRY(stageFiles());
    // Must come before applyToIndex: the recovery takes in unnamed media files that no journal
    // lists, so a file moved without a journal entry could come back as an asset after a kill.
    TRY(writeJournal());
    TRY(applyToIndex());
    // Waits for the commit, because until then a rollback can still bring back the rows that name
    // these files.
    removePurgedFiles();
    return std::move(m_change);
}

ErrorOr<void> PhotoChangeApplier::stageFiles()
{
    // Deletions count as well, since the journal that lists their files lives in the staging
    // folder. A change made only of edits, restores or album work gets neither folder nor journal.
    bool touchesFiles = !m_transaction.deletedAssets.empty()
        || std::any_of(m_transaction.assetRequests.begin(), m_transaction.assetRequests.end(),
            [](const auto& request) { return request->source() != AssetChangeRequest::Source::None; });
    if (touchesFiles)
        m_staging = TRY(StagingFolder::create(m_library.root + "/tmp"));
    for (const auto& request : m_transaction.assetRequests) {
        if (request->source() != AssetChangeRequest::Source::None) {
            m_staged.push_back(TRY(stageFile(*request)));
            continue;
        }
        auto record = TRY(m_library.index.assetWithIdentifier(request->targetIdentifier()));
        // An asset in Recently Deleted cannot be edited; naming one fails the whole change, before
        // the index transaction opens.
        if (!record || record->deletedDate)
            return Error::make(kPhotosErrorDomain, PhotosErrorCode::IdentifierNotFound, "No asset " + request->targetIdentifier());
        // Pushed in request order, on which applyEdits relies to pair records with requests by
        // position.
        m_edited.push_back(*record);
    }
    return {};
}

// A copy of the request's file (or data) in the staging folder, probed, and the record
// it will be inserted with.
ErrorOr<PhotoChangeApplier::StagedAsset> PhotoChangeApplier::stageFile(const AssetChangeRequest& request)
{
    StagedAsset item;
    // The random name serves the staged copy and, with an extension added, the stored file, so the
    // source's own name lives on only in the record.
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
    auto probed = TRY(m_library.prober.probe(item.stagedPath));
    bool wantsVideo = request.source() == AssetChangeRequest::Source::VideoFile;
    // The test works both ways: a video offered as an image fails just as an image offered as a
    // video does.
    if ((probed.mediaType == AssetMediaType::Video) != wantsVideo) {
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource,
            std::string("The file is not ") + (wantsVideo ? "a video" : "an image") + ": " + request.sourcePath());
    }
    // The size is taken from the staged copy, which is what ends up in the library, rather than
    // from a source that may change meanwhile.
    struct stat info { };
    ::stat(item.stagedPath.c_str(), &info);

    AssetRecord& record = item.record;
    takeProbedFacts(record, probed);
    record.localIdentifier = request.targetIdentifier();
    // The creation date is the requested one, else the probed one, else now. This fills the last
    // case, and applyRequestedValues below overrides either of the others.
    if (!record.creationDate)
        record.creationDate = m_now;
    record.modificationDate = m_now;
    record.addedDate = m_now;
    // Image data has no name of its own: it gets the next IMG_ number once the
    // index is locked, so two processes never hand out the same one.
    record.originalFilename = originalFilename;
    item.generatedExtension = probed.preferredExtension;
    // A preferred extension of jpg gives the random name followed by .jpg; without one the file
    // ends in .bin.
    record.storedFilename = name + "." + (probed.preferredExtension.empty() ? "bin" : probed.preferredExtension);
    record.fileSize = static_cast<uint64_t>(info.st_size);
    item.finalPath = m_library.root + "/media/" + record.storedFilename;
    applyRequestedValues(request, record);
    return item;
}

ErrorOr<void> PhotoChangeApplier::writeJournal()
{
    // Without a staging folder there are no files to move in and no assets to delete, so there is
    // nothing to journal.
    if (!m_staging)
        return {};
    std::vector<std::string> journal;
    for (const auto& item : m_staged)
        journal.push_back(item.record.storedFilename);
    // Every asset the change may remove for good; one that stays in the index
    // keeps its file whatever the journal says.
    for (const auto& identifier : m_transaction.deletedAssets) {
        // An identifier without a record has no file to list and is passed over, as in
        // deleteAssets.
        if (auto record = TRY(m_library.index.assetWithIdentifier(identifier)))
            journal.push_back(record->storedFilename);
    }
    return m_staging->writeJournal(journal);
}

ErrorOr<void> PhotoChangeApplier::applyToIndex()
{
    // Stays outside the lambda: if the transaction cannot be opened, there is nothing to take out
    // or roll back.
    TRY(m_library.index.begin());
    // The lambda catches the early return of whichever step fails, so the cleanup below is written
    // once for all of them.
    auto result = [&]() -> ErrorOr<void> {
        TRY(nameImageData());
        TRY(insertStagedAssets());
        TRY(applyEdits());
        TRY(applyCollectionRequests());
        TRY(deleteAssets());
        TRY(restoreAssets());
        TRY(deleteCollections());
        // Comes after the other index steps, so an error in one of those leaves the media folder
        // untouched.
        TRY(moveFilesIntoPlace());
        return m_library.index.commit();
    }();
    if (result.isError()) {
        // Taken out again while the index is still locked, so no other process's open
        // sees them unnamed and takes them in.
        for (const auto& item : m_staged) {
            if (item.moved)
                ::unlink(item.finalPath.c_str());
        }
        m_library.index.rollback();
    }
    return result;
}

ErrorOr<void> PhotoChangeApplier::nameImageData()
{
    int64_t nextImageNumber = 1;
    // The counter is kept in the index's metadata; an index without it starts at 1.
    if (auto stored = TRY(m_library.index.metaValue(kNextImageNumberKey)))
        nextImageNumber = std::stoll(*stored);
    const int64_t firstImageNumber = nextImageNumber;
    for (auto& item : m_staged) {
        // An empty name marks image data here, because stageFile refuses a source path that yields
        // no name.
        if (!item.record.originalFilename.empty())
            continue;
        std::string extension = item.generatedExtension;
        for (auto& c : extension)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        char text[32];
        // The modulo keeps the number to four digits while the stored counter goes on growing:
        // with jpg, 12 gives IMG_0012.JPG, and 10000 gives IMG_0000.JPG.
        std::snprintf(text, sizeof text, "IMG_%04lld.", static_cast<long long>(nextImageNumber++ % 10000));
        item.record.originalFilename = text + extension;
    }
    // Written only when a number was handed out, so other changes leave the counter alone.
    if (nextImageNumber != firstImageNumber)
        TRY(m_library.index.setMetaValue(kNextImageNumberKey, std::to_string(nextImageNumber)));
    return {};
}

ErrorOr<void> PhotoChangeApplier::insertStagedAssets()
{
    for (auto& item : m_staged) {
        TRY(m_library.index.insertAsset(item.record));
        // Under limited access, what the app creates is shared with it at once.
        if (m_library.limitedAccess)
            TRY(m_library.index.addAllowedIdentifier(item.record.localIdentifier));
        m_change.insertedAssetIdentifiers.insert(item.record.localIdentifier);
    }
    return {};
}

ErrorOr<void> PhotoChangeApplier::applyEdits()
{
    size_t editIndex = 0;
    for (const auto& request : m_transaction.assetRequests) {
        if (request->source() != AssetChangeRequest::Source::None)
            continue;
        // The index advances only for requests without a source, the same test stageFiles used to
        // fill m_edited, so record and request stay in step.
        AssetRecord& record = m_edited[editIndex++];
        applyRequestedValues(*request, record);
        record.modificationDate = m_now;
        TRY(m_library.index.updateAsset(record));
        m_change.changedAssetIdentifiers.insert(record.localIdentifier);
    }
    return {};
}

ErrorOr<void> PhotoChangeApplier::applyCollectionRequests()
{
    for (const auto& request : m_transaction.collectionRequests) {
        const auto& identifier = request->targetIdentifier();
        if (request->isCreation()) {
            AlbumRecord album;
            album.localIdentifier = identifier;
            album.title = request->newTitle().value_or("");
            album.creationDate = m_now;
            TRY(m_library.index.insertAlbum(album));
            m_change.insertedCollectionIdentifiers.insert(identifier);
        } else {
            // An edit of an unknown album fails here, which also rolls back the assets inserted
            // and edited before it.
            if (TRY(m_library.index.albums({ identifier }, std::nullopt, false)).empty())
                return Error::make(kPhotosErrorDomain, PhotosErrorCode::IdentifierNotFound, "No album " + identifier);
            if (request->newTitle())
                TRY(m_library.index.setAlbumTitle(identifier, *request->newTitle()));
            m_change.changedCollectionIdentifiers.insert(identifier);
        }
        // Additions run before removals, so for an asset in both lists the removal comes last.
        for (const auto& asset : request->addedIdentifiers())
            TRY(m_library.index.addToAlbum(identifier, asset));
        for (const auto& asset : request->removedIdentifiers())
            TRY(m_library.index.removeFromAlbum(identifier, asset));
    }
    return {};
}

// A first deletion moves an asset to Recently Deleted; deleting it there purges it.
ErrorOr<void> PhotoChangeApplier::deleteAssets()
{
    for (const auto& identifier : m_transaction.deletedAssets) {
        // Read again inside the transaction, since another process may have changed the asset
        // after the journal was written. A missing one is skipped and does not fail the change.
        auto record = TRY(m_library.index.assetWithIdentifier(identifier));
        if (!record)
            continue;
        // Asked before the purge or mark can alter the answer, so that observers of these albums
        // learn of the change too.
        for (const auto& album : TRY(m_library.index.albumsContaining(identifier, false)))
            m_change.changedCollectionIdentifiers.insert(album.localIdentifier);
        if (record->deletedDate) {
            TRY(m_library.index.purge(identifier));
            // Only the row goes now; the record is kept so that removePurgedFiles can find the
            // file after the commit.
            m_purged.push_back(*record);
        } else {
            TRY(m_library.index.markDeleted(identifier, m_now));
        }
        m_change.removedAssetIdentifiers.insert(identifier);
    }
    return {};
}

ErrorOr<void> PhotoChangeApplier::restoreAssets()
{
    for (const auto& identifier : m_transaction.restoredAssets) {
        auto record = TRY(m_library.index.assetWithIdentifier(identifier));
        if (!record || !record->deletedDate)
            continue;
        TRY(m_library.index.restore(identifier));
        // Reported as inserted, the counterpart of deleteAssets, which reports a first deletion as
        // a removal.
        m_change.insertedAssetIdentifiers.insert(identifier);
    }
    return {};
}

ErrorOr<void> PhotoChangeApplier::deleteCollections()
{
    for (const auto& identifier : m_transaction.deletedCollections) {
        TRY(m_library.index.deleteAlbum(identifier));
        m_change.removedCollectionIdentifiers.insert(identifier);
    }
    return {};
}

ErrorOr<void> PhotoChangeApplier::moveFilesIntoPlace()
{
    for (auto& item : m_staged) {
        TRY(photos::moveFile(item.stagedPath, item.finalPath));
        // Set file by file after each successful move, so that if a later one fails, applyToIndex
        // unlinks just the files already in place.
        item.moved = true;
    }
    return {};
}

// The cloudOnly flag read in deleteAssets picks the folder. A failed unlink is not reported,
// because the change is already committed by then.
void PhotoChangeApplier::removePurgedFiles()
{
    for (const auto& record : m_purged)
        ::unlink((m_library.root + (record.cloudOnly ? "/offloaded/" : "/media/") + record.storedFilename).c_str());
}

} // namespace tov::photos
