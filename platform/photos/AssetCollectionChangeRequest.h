#pragma once

// A request, made inside a change block, to create a user album, rename it, add or
// remove assets, or delete albums. Assets may be named by identifier, so an asset
// created in the same block (by its placeholder) can join an album at once. Making a
// request outside a change block is a programmer error.

#include "platform/photos/AssetCollection.h"
#include "platform/photos/ObjectPlaceholder.h"
#include "platform/photos/PhotoAsset.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class AssetCollectionChangeRequest {
public:
    // Titles are data: any text is kept as given, and two albums may share one.
    static std::shared_ptr<AssetCollectionChangeRequest> creationRequestForAssetCollectionWithTitle(const std::string& title);
    // Only user albums can be changed; for a smart album this returns nullptr.
    static std::shared_ptr<AssetCollectionChangeRequest> changeRequestForAssetCollection(const AssetCollection& collection);
    static void deleteAssetCollections(const std::vector<std::shared_ptr<const AssetCollection>>& collections);

    std::optional<ObjectPlaceholder> placeholderForCreatedAssetCollection() const;

    void setTitle(const std::string& title);
    void addAssets(const std::vector<std::shared_ptr<const PhotoAsset>>& assets);
    void addAssetsWithIdentifiers(const std::vector<std::string>& identifiers);
    void removeAssets(const std::vector<std::shared_ptr<const PhotoAsset>>& assets);

    // Read by the library when it applies the block.
    bool isCreation() const { return m_isCreation; }
    const std::string& targetIdentifier() const { return m_identifier; }
    const std::optional<std::string>& newTitle() const { return m_title; }
    const std::vector<std::string>& addedIdentifiers() const { return m_added; }
    const std::vector<std::string>& removedIdentifiers() const { return m_removed; }

private:
    bool m_isCreation { false };
    std::string m_identifier;
    std::optional<std::string> m_title;
    std::vector<std::string> m_added;
    std::vector<std::string> m_removed;
};

} // namespace tov
