/*
 * Records asset edits in the ChangeTransaction that is current when they are requested; nothing
 * here touches the library itself. The static factories build a request, add it to the transaction
 * and return the same object, so setters called afterwards still shape what the transaction holds.
 * Deletions and restorations skip the request object and go straight into the transaction as
 * identifiers.
 */
#include "platform/photos/AssetChangeRequest.h"

#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/Identifiers.h"

#include <cassert>

namespace tov {

namespace {
// Debug builds stop at the assertion. With NDEBUG the null pointer is returned instead, which is
// why each caller tests it and gives up quietly.
ChangeTransaction* requireTransaction()
{
    auto* transaction = ChangeTransaction::current();
    assert(transaction && "photo library change requests must be made inside a PhotoLibrary::performChanges block");
    return transaction;
}
}

// The identifier is made now rather than when the block is applied, so a placeholder for the new
// asset can be used within the same block.
std::shared_ptr<AssetChangeRequest> AssetChangeRequest::makeCreation(Source source)
{
    auto* transaction = requireTransaction();
    if (!transaction)
        return nullptr;
    auto request = std::make_shared<AssetChangeRequest>();
    request->m_source = source;
    request->m_identifier = photos::makeAssetIdentifier();
    transaction->assetRequests.push_back(request);
    return request;
}

// Only the path is stored; the file is not opened here, so a bad path goes unnoticed at this
// point.
std::shared_ptr<AssetChangeRequest> AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(const std::string& path)
{
    auto request = makeCreation(Source::ImageFile);
    if (request)
        request->m_sourcePath = path;
    return request;
}

std::shared_ptr<AssetChangeRequest> AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(const std::string& path)
{
    auto request = makeCreation(Source::VideoFile);
    if (request)
        request->m_sourcePath = path;
    return request;
}

std::shared_ptr<AssetChangeRequest> AssetChangeRequest::creationRequestForAssetFromImageData(std::vector<uint8_t> data)
{
    auto request = makeCreation(Source::ImageData);
    if (request)
        request->m_sourceData = std::move(data);
    return request;
}

// m_source stays None, which is what sets a change apart from a creation.
std::shared_ptr<AssetChangeRequest> AssetChangeRequest::changeRequestForAsset(const PhotoAsset& asset)
{
    auto* transaction = requireTransaction();
    if (!transaction)
        return nullptr;
    auto request = std::make_shared<AssetChangeRequest>();
    request->m_identifier = asset.localIdentifier;
    transaction->assetRequests.push_back(request);
    return request;
}

void AssetChangeRequest::deleteAssets(const std::vector<std::shared_ptr<const PhotoAsset>>& assets)
{
    auto* transaction = requireTransaction();
    if (!transaction)
        return;
    // Null entries are skipped, while repeated assets are recorded repeatedly.
    for (const auto& asset : assets) {
        if (asset)
            transaction->deletedAssets.push_back(asset->localIdentifier);
    }
}

void AssetChangeRequest::restoreAssets(const std::vector<std::shared_ptr<const PhotoAsset>>& assets)
{
    auto* transaction = requireTransaction();
    if (!transaction)
        return;
    for (const auto& asset : assets) {
        if (asset)
            transaction->restoredAssets.push_back(asset->localIdentifier);
    }
}

std::optional<ObjectPlaceholder> AssetChangeRequest::placeholderForCreatedAsset() const
{
    if (m_source == Source::None)
        return std::nullopt;
    return ObjectPlaceholder { m_identifier };
}

// The field is an optional inside an optional. Passing nullopt sets the outer one around an empty
// inner one, meaning "set to no date", whereas a request whose setter was never called keeps the
// outer one empty. Location works the same way.
void AssetChangeRequest::setCreationDate(std::optional<double> secondsSince1970) { m_creationDate = secondsSince1970; }
void AssetChangeRequest::setLocation(std::optional<GeoLocation> location) { m_location = location; }
void AssetChangeRequest::setFavorite(bool favorite) { m_favorite = favorite; }
void AssetChangeRequest::setHidden(bool hidden) { m_hidden = hidden; }

} // namespace tov
