/*
 * Decides asset by asset whether a listing shows it, asking the delegate first, then checking
 * media kind and size, and builds the model only for those that pass.
 */
#include "picker/service/FenwaAssetFilter.h"

#include "picker/service/FenwaAssetMediaRules.h"

bool FenwaAssetFilter::isLargeEnough(const tov::PhotoAsset& asset) const
{
    // Both limits are inclusive, and the default of 0 lets any size through.
    return asset.pixelWidth >= minPhotoWidthSelectable && asset.pixelHeight >= minPhotoHeightSelectable;
}

std::shared_ptr<ZKOSFenwaAssetIccpModel> FenwaAssetFilter::modelForAsset(const std::shared_ptr<const tov::PhotoAsset>& asset) const
{
    if (!asset)
        return nullptr;
    if (delegate) {
        // The newer display question alone decides when implemented.
        auto allowed = delegate->isAssetCanBeDisplayed(*asset);
        if (!allowed)
            allowed = delegate->isAssetCanSelect(*asset);
        // Two unanswered questions leave the optional empty, which keeps the asset.
        if (allowed && !*allowed)
            return nullptr;
    }

    const auto type = FenwaAssetMediaRules::mediaTypeOf(*asset);
    if (type == FenwaAssetModelMediaType::Video && !allowPickingVideo)
        return nullptr;
    if ((type == FenwaAssetModelMediaType::Photo || type == FenwaAssetModelMediaType::PhotoGif) && !allowPickingImage)
        return nullptr;
    // The size limit applies to videos and audio too, not just photos.
    if (hideWhenCanNotSelect && !isLargeEnough(*asset))
        return nullptr;
    return FenwaAssetMediaRules::modelForAsset(asset);
}
