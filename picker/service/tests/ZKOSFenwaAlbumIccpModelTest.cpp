/*
 * Checks the two models behind the picker's grid: the state a fresh asset model starts in, and how
 * an album counts its selection. The album compares the assets inside the selected models with
 * those inside its own models, so the count depends on the models already being filled in when the
 * selection is set.
 */
#include "picker/service/ZKOSFenwaAlbumIccpModel.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/photos/PhotoAsset.h"

#include <gtest/gtest.h>

namespace {

// The identifier is the only thing that differs between these assets, so calling this twice with
// one identifier gives two records of the same library asset.
std::shared_ptr<const tov::PhotoAsset> assetWithIdentifier(const std::string& identifier)
{
    tov::AssetRecord record;
    record.localIdentifier = identifier;
    record.mediaType = tov::AssetMediaType::Image;
    return tov::PhotoAsset::create(record, {});
}

TEST(ZKOSFenwaAssetIccpModel, ANewModelIsUnselectedWithAnUnknownFileSize)
{
    auto model = ZKOSFenwaAssetIccpModel::modelWithAssetTypeTimeLength(assetWithIdentifier("a"), FenwaAssetModelMediaType::Video, "0:07");
    EXPECT_FALSE(model->isSelected);
    EXPECT_FALSE(model->iCloudFailed);
    EXPECT_EQ(model->filesizeInBytes, -1);
    EXPECT_EQ(model->type, FenwaAssetModelMediaType::Video);
    EXPECT_EQ(model->timeLength, "0:07");
}

TEST(ZKOSFenwaAlbumIccpModel, SelectedModelsAreMatchedByAssetNotByModelObject)
{
    auto album = ZKOSFenwaAlbumIccpModel::create();
    EXPECT_EQ(album->name, "");
    // An album whose models were never fetched counts nothing.
    album->setSelectedModels({ ZKOSFenwaAssetIccpModel::modelWithAssetType(assetWithIdentifier("a"), FenwaAssetModelMediaType::Photo) });
    EXPECT_EQ(album->selectedCount, 0u);

    for (const char* identifier : { "a", "b", "c" })
        album->models.push_back(ZKOSFenwaAssetIccpModel::modelWithAssetType(assetWithIdentifier(identifier), FenwaAssetModelMediaType::Photo));
    // Other model objects (and other snapshots) of the same assets count as selected.
    album->setSelectedModels({
        ZKOSFenwaAssetIccpModel::modelWithAssetType(assetWithIdentifier("c"), FenwaAssetModelMediaType::Photo),
        ZKOSFenwaAssetIccpModel::modelWithAssetType(assetWithIdentifier("a"), FenwaAssetModelMediaType::Photo),
        ZKOSFenwaAssetIccpModel::modelWithAssetType(assetWithIdentifier("elsewhere"), FenwaAssetModelMediaType::Photo),
    });
    // Three models are selected against the album's a, b and c: "c" and "a" match, "elsewhere" is
    // not in the album, which leaves 2.
    EXPECT_EQ(album->selectedCount, 2u);

    // An empty selection has to bring the count back down to 0.
    album->setSelectedModels({});
    EXPECT_EQ(album->selectedCount, 0u);
}

}
