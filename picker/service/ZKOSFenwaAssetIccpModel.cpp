/*
 * Builds the asset models that the grid shares, the variant with a duration text adding it to what
 * the plain one makes.
 */
#include "picker/service/ZKOSFenwaAssetIccpModel.h"

#include <utility>

std::shared_ptr<ZKOSFenwaAssetIccpModel> ZKOSFenwaAssetIccpModel::modelWithAssetType(
    std::shared_ptr<const tov::PhotoAsset> asset, FenwaAssetModelMediaType type)
{
    auto model = std::make_shared<ZKOSFenwaAssetIccpModel>();
    model->asset = std::move(asset);
    model->type = type;
    return model;
}

std::shared_ptr<ZKOSFenwaAssetIccpModel> ZKOSFenwaAssetIccpModel::modelWithAssetTypeTimeLength(
    std::shared_ptr<const tov::PhotoAsset> asset, FenwaAssetModelMediaType type, std::string timeLength)
{
    // Without this step timeLength stays empty; isSelected, iCloudFailed and filesizeInBytes keep
    // their header defaults either way.
    auto model = modelWithAssetType(std::move(asset), type);
    model->timeLength = std::move(timeLength);
    return model;
}
