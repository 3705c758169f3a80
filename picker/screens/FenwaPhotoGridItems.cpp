/*
 * Lists an album on a worker queue, filters it by bit rate and hands both lists to the main
 * thread. Each fetch carries its serial and the filter it started with, so didFetch can drop an
 * outdated list or filter a current one again. A filter change alone starts no fetch and works
 * from m_originalModels. The full and filtered lists share their item objects, so a file size or
 * selection mark set through one list shows in the other.
 */
#include "picker/screens/FenwaPhotoGridItems.h"

#include "compression/engine/ZKOSFilesizeCata.h"
#include "picker/screens/FenwaAssetBitRate.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"

#include <algorithm>

namespace {

// Reads the item's file size once; later passes reuse it.
void readFileSize(ZKOSFenwaAssetIccpModel& item)
{
    // A negative size means not read yet; 0 counts as read.
    if (item.asset && item.filesizeInBytes < 0)
        item.filesizeInBytes = static_cast<int64_t>(ZKOSFilesizeCata::fileSizeInBytesForVideoType(*item.asset));
}

FenwaPhotoGridItems::AssetModels filtered(const FenwaPhotoGridItems::AssetModels& models, int64_t filterType)
{
    FenwaPhotoGridItems::AssetModels passing;
    for (const auto& item : models) {
        if (!item || !item->asset)
            continue;
        readFileSize(*item);
        if (FenwaAssetBitRate::passesFilter(item->filesizeInBytes, item->asset->duration, filterType))
            passing.push_back(item);
    }
    return passing;
}

}

std::shared_ptr<FenwaPhotoGridItems> FenwaPhotoGridItems::create(ItemsChanged itemsChanged)
{
    return std::shared_ptr<FenwaPhotoGridItems>(new FenwaPhotoGridItems(std::move(itemsChanged)));
}

void FenwaPhotoGridItems::fetch(std::optional<tov::FetchResult<tov::PhotoAsset>> result, bool refetchCameraRoll)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridItems::fetch");
    // A noted sort change suppresses the camera roll listing for this one fetch. The flag is used
    // before it is cleared, and cleared whether or not a listing was asked for.
    refetchCameraRoll = refetchCameraRoll && !m_refetchForSortChange;
    m_refetchForSortChange = false;
    // If fetches 1, 2 and 3 start in a row, only the list carrying 3 is taken, in whatever order
    // they arrive.
    const uint64_t serial = ++m_fetchSerial;
    ++m_fetchesInFlight;
    const int64_t filter = m_filterType;
    std::weak_ptr<FenwaPhotoGridItems> weak = weak_from_this();
    tov::DispatchQueue::global()->async([weak, serial, filter, refetchCameraRoll, result = std::move(result)] {
        // A grid that has gone wants nothing any more.
        if (weak.expired())
            return;
        auto manager = ZKOSFenwaImageIccpManager::manager();
        std::shared_ptr<ZKOSFenwaAlbumIccpModel> cameraRoll;
        AssetModels models;
        if (refetchCameraRoll) {
            // The callback writes to locals by reference and the lists are used right after, so
            // the manager has to call it before returning.
            manager->getCameraRollAlbumWithFetchAssetsCompletion(true, [&](auto album) {
                cameraRoll = std::move(album);
                if (cameraRoll)
                    models = cameraRoll->models;
            });
            // An empty library has no camera roll; the grid then shows it empty.
        } else if (result) {
            manager->getAssetsFromFetchResultCompletion(*result, [&](auto listed) { models = std::move(listed); });
        }
        // This pass runs for each filter, All included, because it also reads the file sizes that
        // later filtering on the main thread relies on.
        auto passing = filtered(models, filter);
        tov::DispatchQueue::main()->async([weak, serial, filter, cameraRoll = std::move(cameraRoll), models = std::move(models),
                                              passing = std::move(passing)]() mutable {
            if (auto self = weak.lock()) {
                // Counted down before the serial check, so that a dropped fetch also ends
                // isFetching.
                --self->m_fetchesInFlight;
                self->didFetch(serial, filter, std::move(cameraRoll), std::move(models), std::move(passing));
            }
        });
    });
}

void FenwaPhotoGridItems::didFetch(uint64_t serial, int64_t filterUsed, std::shared_ptr<ZKOSFenwaAlbumIccpModel> newCameraRoll,
    AssetModels models, AssetModels passing)
{
    // A newer fetch is on its way; its list replaces this one.
    if (serial != m_fetchSerial)
        return;
    // Stored first, since the filtering below reads it; the listener is told last and finds both
    // lists new.
    m_originalModels = std::move(models);
    ++m_completedFetches;
    // The menu changed the filter while the worker ran: filter again with the new one.
    if (filterUsed != m_filterType)
        m_models = m_filterType == FenwaAssetBitRate::kFilterAll ? m_originalModels : filtered(m_originalModels, m_filterType);
    else
        m_models = std::move(passing);
    if (m_itemsChanged)
        m_itemsChanged(std::move(newCameraRoll));
}

void FenwaPhotoGridItems::setFilterType(int64_t filterType)
{
    m_filterType = filterType;
    reloadAndFilterModelsBasedOnBitrate();
}

void FenwaPhotoGridItems::reloadAndFilterModelsBasedOnBitrate()
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridItems::reloadAndFilterModelsBasedOnBitrate");
    m_models = m_filterType == FenwaAssetBitRate::kFilterAll ? m_originalModels : filtered(m_originalModels, m_filterType);
    if (m_itemsChanged)
        m_itemsChanged(nullptr);
}

void FenwaPhotoGridItems::markSelected(const std::vector<std::string>& selectedAssetIds) const
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridItems::markSelected");
    // Only items that pass the filter are marked. One that is filtered out keeps its old mark
    // until a call made after it is back in the list.
    for (const auto& item : m_models) {
        if (item && item->asset)
            item->isSelected = std::find(selectedAssetIds.begin(), selectedAssetIds.end(), item->asset->localIdentifier)
                != selectedAssetIds.end();
    }
}
