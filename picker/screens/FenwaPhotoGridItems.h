#pragma once

// The photo grid's items: the last fetch of its album and what the bit-rate filter
// lets through of it, in the order the fetch gave. A fetch lists the album (or the
// camera roll anew) on a default-priority global queue and reads each item's file size
// there, once, so neither the filter nor the cells read files on the main thread; its
// lists replace these on the main thread, unless a newer fetch was started meanwhile.
// Main thread only; the grid owns it, and a fetch on its way holds it weakly.

#include "picker/service/ZKOSFenwaAlbumIccpModel.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FenwaPhotoGridItems : public std::enable_shared_from_this<FenwaPhotoGridItems> {
public:
    using AssetModels = std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>>;
    // Told on the main thread each time the items were replaced; with the camera roll
    // when the fetch listed it anew.
    using ItemsChanged = std::function<void(std::shared_ptr<ZKOSFenwaAlbumIccpModel> newCameraRoll)>;

    static std::shared_ptr<FenwaPhotoGridItems> create(ItemsChanged itemsChanged);

    // The items on screen (after the filter) and the items of the last fetch.
    const AssetModels& models() const { return m_models; }
    const AssetModels& originalModels() const { return m_originalModels; }
    int64_t filterType() const { return m_filterType; }
    uint64_t completedFetchCount() const { return m_completedFetches; }
    bool isFetching() const { return m_fetchesInFlight > 0; }
    bool hasStartedFetching() const { return m_fetchSerial > 0 || m_completedFetches > 0; }

    // Lists the album's fetch result (none: no items), or the camera roll anew when
    // asked and the fetch does not follow a sort change.
    void fetch(std::optional<tov::FetchResult<tov::PhotoAsset>> result, bool refetchCameraRoll);
    // The next fetch follows a new sort: it lists the album's new result, never the
    // camera roll anew.
    void noteSortChange() { m_refetchForSortChange = true; }
    // Filters the last fetch's items again with this bit-rate filter, here and now.
    void setFilterType(int64_t filterType);
    void reloadAndFilterModelsBasedOnBitrate();
    // Marks each item selected exactly when its asset is among the identifiers.
    void markSelected(const std::vector<std::string>& selectedAssetIds) const;

private:
    explicit FenwaPhotoGridItems(ItemsChanged itemsChanged)
        : m_itemsChanged(std::move(itemsChanged))
    {
    }
    void didFetch(uint64_t serial, int64_t filterUsed, std::shared_ptr<ZKOSFenwaAlbumIccpModel> newCameraRoll, AssetModels models,
        AssetModels filtered);

    ItemsChanged m_itemsChanged;
    AssetModels m_models;
    AssetModels m_originalModels;
    int64_t m_filterType { 0 };
    bool m_refetchForSortChange { false };
    uint64_t m_fetchSerial { 0 };
    uint64_t m_completedFetches { 0 };
    int m_fetchesInFlight { 0 };
};
