/*
 * Records album edits in the current ChangeTransaction. Creating or changing an album registers a
 * request object that the caller goes on filling with a title and with asset identifiers to add or
 * remove. Album deletions are recorded directly as identifiers.
 */
#include "platform/photos/AssetCollectionChangeRequest.h"

#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/Identifiers.h"

#include <cassert>

namespace tov {

namespace {
// Null can come back only where assertions are compiled out; the callers then do nothing or return
// nullptr.
ChangeTransaction* requireTransaction()
{
    auto* transaction = ChangeTransaction::current();
    assert(transaction && "photo library change requests must be made inside a PhotoLibrary::performChanges block");
    return transaction;
}
}

std::shared_ptr<AssetCollectionChangeRequest> AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(const std::string& title)
{
    auto* transaction = requireTransaction();
    if (!transaction)
        return nullptr;
    auto request = std::make_shared<AssetCollectionChangeRequest>();
    request->m_isCreation = true;
    // Made up front so that the placeholder can name the album before the block is applied.
    request->m_identifier = photos::makeCollectionIdentifier();
    request->m_title = title;
    transaction->collectionRequests.push_back(request);
    return request;
}

std::shared_ptr<AssetCollectionChangeRequest> AssetCollectionChangeRequest::changeRequestForAssetCollection(const AssetCollection& collection)
{
    auto* transaction = requireTransaction();
    // The caller must check for nullptr, since a smart album is refused even inside a valid change
    // block.
    if (!transaction || collection.assetCollectionType != AssetCollectionType::Album)
        return nullptr;
    auto request = std::make_shared<AssetCollectionChangeRequest>();
    request->m_identifier = collection.localIdentifier;
    transaction->collectionRequests.push_back(request);
    return request;
}

void AssetCollectionChangeRequest::deleteAssetCollections(const std::vector<std::shared_ptr<const AssetCollection>>& collections)
{
    auto* transaction = requireTransaction();
    if (!transaction)
        return;
    for (const auto& collection : collections) {
        // Null entries and smart albums are dropped silently, so a mixed list still deletes its
        // user albums.
        if (collection && collection->assetCollectionType == AssetCollectionType::Album)
            transaction->deletedCollections.push_back(collection->localIdentifier);
    }
}

std::optional<ObjectPlaceholder> AssetCollectionChangeRequest::placeholderForCreatedAssetCollection() const
{
    if (!m_isCreation)
        return std::nullopt;
    return ObjectPlaceholder { m_identifier };
}

// Overwrites the title given at creation, so the last call wins.
void AssetCollectionChangeRequest::setTitle(const std::string& title) { m_title = title; }

// Adds and removals go into separate lists. Each list keeps its own call order and duplicates, but
// the order between an add and a removal is not recorded.
void AssetCollectionChangeRequest::addAssets(const std::vector<std::shared_ptr<const PhotoAsset>>& assets)
{
    for (const auto& asset : assets) {
        if (asset)
            m_added.push_back(asset->localIdentifier);
    }
}

// Identifiers are appended unchecked, which lets a placeholder's identifier through before its
// asset exists.
void AssetCollectionChangeRequest::addAssetsWithIdentifiers(const std::vector<std::string>& identifiers)
{
    m_added.insert(m_added.end(), identifiers.begin(), identifiers.end());
}

void AssetCollectionChangeRequest::removeAssets(const std::vector<std::shared_ptr<const PhotoAsset>>& assets)
{
    for (const auto& asset : assets) {
        if (asset)
            m_removed.push_back(asset->localIdentifier);
    }
}

} // namespace tov
