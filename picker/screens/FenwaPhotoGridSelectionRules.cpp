/*
 * Answers the grid's selection questions from the arguments alone, keeping no state.
 */
#include "picker/screens/FenwaPhotoGridSelectionRules.h"

#include <cmath>

FenwaPhotoGridSelectionRules::TapOutcome FenwaPhotoGridSelectionRules::outcomeOfTap(bool wasSelected, size_t selectedCount,
    const std::function<bool()>& refusedByDelegate, FenwaAssetModelMediaType type, const Limits& limits)
{
    // The order matters: deselecting comes first so that a full selection can still shrink, and
    // the delegate is asked only when there is room.
    if (wasSelected)
        return TapOutcome::Deselect;
    if (static_cast<int64_t>(selectedCount) >= limits.maxImagesCount)
        return TapOutcome::RefuseAtMaximum;
    if (refusedByDelegate && refusedByDelegate())
        return TapOutcome::RefuseByDelegate;
    const bool videoOrGif = type == FenwaAssetModelMediaType::Video || type == FenwaAssetModelMediaType::PhotoGif;
    // With preview off and a maximum of 9, a photo stays, while a video finishes unless several
    // videos are allowed. A maximum of 1 finishes for either.
    if (limits.allowPreview || ((limits.allowPickingMultipleVideo || !videoOrGif) && limits.maxImagesCount != 1))
        return TapOutcome::SelectAndStay;
    // Nothing to look at and nothing more to add: the pick is the answer.
    return TapOutcome::SelectAndFinish;
}

bool FenwaPhotoGridSelectionRules::isDoneRefused(size_t selectedCount, const Limits& limits)
{
    // A minimum of 0 accepts even an empty selection.
    return limits.minImagesCount > 0 && static_cast<int64_t>(selectedCount) < limits.minImagesCount;
}

bool FenwaPhotoGridSelectionRules::finishesAsVideo(const Limits& limits, const std::shared_ptr<const tov::PhotoAsset>& firstAsset)
{
    return limits.allowPickingVideo && limits.maxImagesCount == 1 && firstAsset && firstAsset->mediaType == tov::AssetMediaType::Video;
}

tov::Size FenwaPhotoGridSelectionRules::doneImageSize(double photoWidth, tov::Size imageSize)
{
    // Written as a negation so that NaN is caught along with zero and negative widths, before the
    // division.
    if (!(imageSize.width > 0))
        return imageSize;
    // A width of 100 for a 300 by 200 image gives 66.67, floored to 66.
    return { photoWidth, std::floor(photoWidth * imageSize.height / imageSize.width) };
}
