#pragma once

// One album of the picker: its title, its assets as filtered and sorted by its fetch
// options, their asset models when asked for, and how many of the picker's selected
// assets it holds (the album list's badge). Made by the photo-library service on the
// queue that lists albums, then handed to the main thread, which owns it from then on.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/FetchOptions.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZKOSFenwaAlbumIccpModel {
public:
    using AssetModels = std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>>;

    static std::shared_ptr<ZKOSFenwaAlbumIccpModel> create() { return std::make_shared<ZKOSFenwaAlbumIccpModel>(); }

    // The album's localised title; "" when it has none.
    std::string name;
    int64_t count { 0 };
    std::shared_ptr<const tov::AssetCollection> collection;
    // The media-type filter and sort keys the result was fetched with.
    tov::FetchOptions options;
    // The asset models of result, filled when asked for.
    AssetModels models;
    uint64_t selectedCount { 0 };
    bool isCameraRoll { false };

    const tov::FetchResult<tov::PhotoAsset>& result() const { return m_result; }
    // Whether result holds a listing; an album made to be listed later (the camera roll
    // the picker opens on, listed by its grid) has none yet.
    bool isListed() const { return m_listed; }
    // Stores the result; with needFetchAssets the service makes the asset models at
    // once (synchronously). Recounts the selection.
    void setResultNeedFetchAssets(tov::FetchResult<tov::PhotoAsset> result, bool needFetchAssets);

    const AssetModels& selectedModels() const { return m_selectedModels; }
    void setSelectedModels(AssetModels selectedModels);
    // selectedCount = the models whose asset is among the selected models' assets,
    // compared as assets (two models of one asset match), not as model objects.
    void checkSelectedModels();

    // Fetches the collection's assets again with the stored options and replaces
    // count and result; models stay as they were.
    void refreshFetchResult();
    // Keeps options as the album's options (so later refreshes keep that order), then refreshes.
    void refreshFetchResultWithOptions(tov::FetchOptions newOptions);

private:
    tov::FetchResult<tov::PhotoAsset> m_result;
    bool m_listed { false };
    AssetModels m_selectedModels;
};
