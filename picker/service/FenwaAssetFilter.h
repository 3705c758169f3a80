#pragma once

// Which assets a listing shows: the media kinds the picker allows, the delegate's
// display question, and, when the options hide what cannot be chosen, the smallest
// photo size that can be. Taken once per listing (a plain value), so that a listing on
// a worker sees one consistent set of values.

#include "picker/service/FenwaImagePickerControllerDelegate.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <memory>

class FenwaAssetFilter {
public:
    std::shared_ptr<FenwaImagePickerControllerDelegate> delegate;
    bool allowPickingVideo { false };
    bool allowPickingImage { false };
    bool hideWhenCanNotSelect { false };
    int64_t minPhotoWidthSelectable { 0 };
    int64_t minPhotoHeightSelectable { 0 };

    // Whether the asset is as large as a chosen photo must be.
    bool isLargeEnough(const tov::PhotoAsset& asset) const;
    // The asset's model, or null when the filter leaves it out.
    std::shared_ptr<ZKOSFenwaAssetIccpModel> modelForAsset(const std::shared_ptr<const tov::PhotoAsset>& asset) const;
};
