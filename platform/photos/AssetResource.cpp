/*
 * Describes an asset's stored file by copying fields from the asset's record, without opening the
 * file.
 */
#include "platform/photos/AssetResource.h"

#include "platform/photos/PhotoAsset.h"
#include "platform/photos/PhotoLibrary.h"

namespace tov {

std::string AssetResource::valueForKey(const std::string& key) const
{
    if (key == "fileSize")
        return std::to_string(m_fileSize);
    if (key == "originalFilename")
        return originalFilename;
    return "";
}

std::vector<AssetResource> AssetResource::assetResourcesForAsset(const PhotoAsset& asset)
{
    const auto& record = asset.record();
    // A record with no stored file name has no file to describe, so the list is empty.
    if (record.storedFilename.empty())
        return {};
    AssetResource resource;
    // Anything that is neither video nor audio is reported as Photo, including a media type added
    // later.
    resource.type = record.mediaType == AssetMediaType::Video ? AssetResourceType::Video
        : record.mediaType == AssetMediaType::Audio           ? AssetResourceType::Audio
                                                              : AssetResourceType::Photo;
    resource.assetLocalIdentifier = record.localIdentifier;
    resource.originalFilename = record.originalFilename;
    resource.uniformTypeIdentifier = record.uniformTypeIdentifier;
    resource.pixelWidth = record.pixelWidth;
    resource.pixelHeight = record.pixelHeight;
    resource.m_fileSize = record.fileSize;
    return { resource };
}

} // namespace tov
