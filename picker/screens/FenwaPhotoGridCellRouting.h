#pragma once

// Where the photo grid's cells lead, apart from its views: the cell count with the
// camera cell, the camera cell's place (first, or last when the grid is sorted oldest
// first so that the newest items sit at the bottom), the item behind a cell, and what
// a tap on a cell opens: the camera path, the video player, the GIF preview or the
// photo pager, or an alert when a video or GIF would join a selection of photos.
// Plain values; main thread by use.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"

#include <cstddef>
#include <cstdint>

class FenwaPhotoGridCellRouting {
public:
    enum class Route {
        Camera,
        VideoPlayer,
        GifPreview,
        PhotoPager,
        RefuseVideoBesideSelection,
        RefuseGifBesideSelection,
        Nothing,
    };

    size_t itemCount { 0 };
    bool showsCamera { false };
    // The picker sorts newest first: the camera cell leads.
    bool cameraFirst { false };

    int64_t cellCount() const;
    bool isCameraCell(int64_t cell) const;
    // The item behind a cell that is not the camera's (0 for a cell before the items).
    size_t itemIndex(int64_t cell) const;

    // The picker's options a tap reads.
    struct TapOptions {
        bool hasSelection { false };
        bool allowPickingGif { false };
        bool allowPickingMultipleVideo { false };
    };
    // The cell's item's type is read only for an item cell within the items.
    Route routeOfTap(int64_t cell, FenwaAssetModelMediaType type, const TapOptions& options) const;
};
