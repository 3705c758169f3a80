#pragma once

// A request, made inside a change block (PhotoLibrary::performChanges), to create an
// asset from a file, image data or an image, to change an asset's creation date,
// location, favourite or hidden flag, or to delete or restore assets. The library
// applies every request of one block in one transaction after the block returns.
// Making a request outside a change block is a programmer error.

#include "platform/photos/GeoLocation.h"
#include "platform/photos/ObjectPlaceholder.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class AssetChangeRequest {
public:
    enum class Source {
        None,
        ImageFile,
        VideoFile,
        ImageData,
    };

    static std::shared_ptr<AssetChangeRequest> creationRequestForAssetFromImageAtFileURL(const std::string& path);
    static std::shared_ptr<AssetChangeRequest> creationRequestForAssetFromVideoAtFileURL(const std::string& path);
    // A photo resource made from encoded image bytes (JPEG, PNG, GIF or HEIC).
    static std::shared_ptr<AssetChangeRequest> creationRequestForAssetFromImageData(std::vector<uint8_t> data);
    static std::shared_ptr<AssetChangeRequest> changeRequestForAsset(const PhotoAsset& asset);
    // Asks the user (ConfirmationPrompt), then moves the assets to Recently Deleted;
    // assets already there are removed for good.
    static void deleteAssets(const std::vector<std::shared_ptr<const PhotoAsset>>& assets);
    // Brings assets back from Recently Deleted (not into the albums they left).
    static void restoreAssets(const std::vector<std::shared_ptr<const PhotoAsset>>& assets);

    // The new asset's identifier, for creation requests.
    std::optional<ObjectPlaceholder> placeholderForCreatedAsset() const;

    void setCreationDate(std::optional<double> secondsSince1970);
    void setLocation(std::optional<GeoLocation> location);
    void setFavorite(bool favorite);
    void setHidden(bool hidden);

    // Read by the library when it applies the block.
    Source source() const { return m_source; }
    const std::string& sourcePath() const { return m_sourcePath; }
    const std::vector<uint8_t>& sourceData() const { return m_sourceData; }
    const std::string& targetIdentifier() const { return m_identifier; }
    const std::optional<std::optional<double>>& newCreationDate() const { return m_creationDate; }
    const std::optional<std::optional<GeoLocation>>& newLocation() const { return m_location; }
    const std::optional<bool>& newFavorite() const { return m_favorite; }
    const std::optional<bool>& newHidden() const { return m_hidden; }

private:
    static std::shared_ptr<AssetChangeRequest> makeCreation(Source source);

    Source m_source { Source::None };
    std::string m_sourcePath;
    std::vector<uint8_t> m_sourceData;
    std::string m_identifier;
    std::optional<std::optional<double>> m_creationDate;
    std::optional<std::optional<GeoLocation>> m_location;
    std::optional<bool> m_favorite;
    std::optional<bool> m_hidden;
};

} // namespace tov
