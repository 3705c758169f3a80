/*
 * Keeps one album's fetched result, its asset models and its selection count in step. Storing a
 * result or a new selection ends in a recount over the models held at that moment. A refresh
 * replaces the result and the count but does not recount the selection.
 */
#include "picker/service/ZKOSFenwaAlbumIccpModel.h"

#include "picker/service/ZKOSFenwaImageIccpManager.h"

#include <set>
#include <utility>

void ZKOSFenwaAlbumIccpModel::setResultNeedFetchAssets(tov::FetchResult<tov::PhotoAsset> result, bool needFetchAssets)
{
    m_result = std::move(result);
    m_listed = true;
    if (needFetchAssets) {
        // The listing runs synchronously and completes before it returns.
        ZKOSFenwaImageIccpManager::manager()->getAssetsFromFetchResultCompletion(m_result,
            [this](AssetModels listed) { models = std::move(listed); });
    }
    checkSelectedModels();
}

void ZKOSFenwaAlbumIccpModel::setSelectedModels(AssetModels selectedModels)
{
    m_selectedModels = std::move(selectedModels);
    checkSelectedModels();
}

void ZKOSFenwaAlbumIccpModel::checkSelectedModels()
{
    selectedCount = 0;
    // Identifiers are gathered in a set first, so an asset selected through two models counts
    // once: selected A, A, B against models A, B, C gives 2.
    std::set<std::string> selectedAssets;
    for (const auto& model : m_selectedModels) {
        if (model && model->asset)
            selectedAssets.insert(model->asset->localIdentifier);
    }
    for (const auto& model : models) {
        if (model && model->asset && selectedAssets.contains(model->asset->localIdentifier))
            ++selectedCount;
    }
}

void ZKOSFenwaAlbumIccpModel::refreshFetchResult()
{
    if (!collection)
        return;
    m_result = tov::PhotoAsset::fetchAssetsInAssetCollection(*collection, options);
    m_listed = true;
    count = static_cast<int64_t>(m_result.count());
}

void ZKOSFenwaAlbumIccpModel::refreshFetchResultWithOptions(tov::FetchOptions newOptions)
{
    options = std::move(newOptions);
    // The options must be stored first, because the refresh fetches with the member.
    refreshFetchResult();
}
