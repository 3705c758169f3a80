/*
 * Turns cell positions into item positions by arithmetic on three plain values, and picks a tap's
 * route from the result.
 */
#include "picker/screens/FenwaPhotoGridCellRouting.h"

#include <algorithm>

int64_t FenwaPhotoGridCellRouting::cellCount() const
{
    return static_cast<int64_t>(itemCount) + (showsCamera ? 1 : 0);
}

bool FenwaPhotoGridCellRouting::isCameraCell(int64_t cell) const
{
    // With 5 items the camera is cell 0 when first and cell 5 when last.
    return showsCamera && (cameraFirst ? cell == 0 : cell == static_cast<int64_t>(itemCount));
}

size_t FenwaPhotoGridCellRouting::itemIndex(int64_t cell) const
{
    // With the camera first, cell 3 is item 2. Cell 0 gives -1, which is raised to 0 because
    // size_t would turn it into a huge index.
    const int64_t index = cell - (showsCamera && cameraFirst ? 1 : 0);
    return static_cast<size_t>(std::max<int64_t>(0, index));
}

FenwaPhotoGridCellRouting::Route FenwaPhotoGridCellRouting::routeOfTap(int64_t cell, FenwaAssetModelMediaType type,
    const TapOptions& options) const
{
    if (isCameraCell(cell))
        return Route::Camera;
    if (itemIndex(cell) >= itemCount)
        return Route::Nothing;
    // Videos and GIFs are picked alone unless several videos may be picked.
    if (type == FenwaAssetModelMediaType::Video && !options.allowPickingMultipleVideo)
        return options.hasSelection ? Route::RefuseVideoBesideSelection : Route::VideoPlayer;
    // With GIF picking off, a GIF falls through to the pager.
    if (type == FenwaAssetModelMediaType::PhotoGif && options.allowPickingGif && !options.allowPickingMultipleVideo)
        return options.hasSelection ? Route::RefuseGifBesideSelection : Route::GifPreview;
    return Route::PhotoPager;
}
