/*
 * Keeps an asset's file location and the cloudOnly flag of its index row in step. Both public
 * setters compare the wanted state with the row and go through setStoredInCloud only when they
 * differ. That step moves the file first, then updates the row and commits, undoing the move if
 * the index fails.
 */
#include "platform/photos/internal/CloudStore.h"

#include "platform/photos/PhotosTypes.h"
#include "platform/photos/internal/FileStore.h"
#include "platform/photos/internal/PhotoIndex.h"

namespace tov::photos {

CloudStore::CloudStore(PhotoIndex& index, std::string root)
    : m_index(index)
    , m_root(std::move(root))
{
}

std::string CloudStore::storedFilePath(const AssetRecord& record) const
{
    return m_root + (record.cloudOnly ? "/offloaded/" : "/media/") + record.storedFilename;
}

ErrorOr<void> CloudStore::applySettings(bool everything, const std::set<std::string>& originalFilenames)
{
    std::set<std::string> cloudNames;
    for (const auto& name : originalFilenames)
        cloudNames.insert(toLower(name));
    AssetQuery all;
    all.options.includeHiddenAssets = true;
    // The listing includes hidden assets but not those in Recently Deleted. Each move commits by
    // itself, so an error stops the loop and keeps the moves already made.
    for (auto record : TRY(m_index.fetchAssets(all))) {
        bool wanted = everything || cloudNames.count(toLower(record.originalFilename));
        // Works both ways: with everything false and no names listed, each offloaded asset found
        // here returns to media/.
        if (wanted != record.cloudOnly)
            TRY(setStoredInCloud(record, wanted));
    }
    return {};
}

ErrorOr<void> CloudStore::setCloudOnly(const std::string& localIdentifier, bool cloudOnly)
{
    auto record = TRY(m_index.assetWithIdentifier(localIdentifier));
    if (!record)
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::IdentifierNotFound, "No asset " + localIdentifier);
    if (record->cloudOnly == cloudOnly)
        return {};
    return setStoredInCloud(*record, cloudOnly);
}

ErrorOr<void> CloudStore::moveFile(const AssetRecord& record, bool toCloud)
{
    std::string media = m_root + "/media/" + record.storedFilename;
    std::string offloaded = m_root + "/offloaded/" + record.storedFilename;
    return toCloud ? photos::moveFile(media, offloaded) : photos::moveFile(offloaded, media);
}

ErrorOr<void> CloudStore::setStoredInCloud(AssetRecord record, bool cloudOnly)
{
    // Under the index's write lock, so another process never sees the file moved and
    // its row not yet changed; a kill in between is mended by the next open.
    TRY(m_index.begin());
    if (auto moved = moveFile(record, cloudOnly); moved.isError()) {
        m_index.rollback();
        return moved;
    }
    record.cloudOnly = cloudOnly;
    auto result = m_index.updateAsset(record);
    if (!result.isError())
        result = m_index.commit();
    // The file goes back before the rollback ends the transaction. The result of that move is
    // dropped, so the caller gets the index error.
    if (result.isError()) {
        (void)moveFile(record, !cloudOnly);
        m_index.rollback();
    }
    return result;
}

} // namespace tov::photos
