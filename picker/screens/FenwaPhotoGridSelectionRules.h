#pragma once

// The photo grid's selection rules, apart from its views: what a tap on a cell's
// select button does (deselect; refuse at the maximum or when the delegate refuses the
// asset; select and stay; or, for a single pick that cannot be previewed, select and
// finish at once), when Done is refused, whether the result goes out as a single video,
// and the size a Done image is drawn at. Pure rules, any thread.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/graphics/Geometry.h"
#include "platform/photos/PhotoAsset.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class FenwaPhotoGridSelectionRules {
public:
    enum class TapOutcome {
        Deselect,
        RefuseAtMaximum,
        RefuseByDelegate,
        SelectAndStay,
        SelectAndFinish,
    };

    // The picker's options the rules read.
    struct Limits {
        int64_t maxImagesCount { 9 };
        int64_t minImagesCount { 0 };
        bool allowPreview { true };
        bool allowPickingMultipleVideo { false };
        bool allowPickingVideo { true };
    };

    // The delegate is asked (refusedByDelegate called) only when the maximum leaves room.
    static TapOutcome outcomeOfTap(bool wasSelected, size_t selectedCount, const std::function<bool()>& refusedByDelegate,
        FenwaAssetModelMediaType type, const Limits& limits);
    static bool isDoneRefused(size_t selectedCount, const Limits& limits);
    // A single pick whose first asset is a video goes out through the video callbacks.
    static bool finishesAsVideo(const Limits& limits, const std::shared_ptr<const tov::PhotoAsset>& firstAsset);
    // The picker's photo width across, the height in the image's aspect, rounded down.
    static tov::Size doneImageSize(double photoWidth, tov::Size imageSize);
};
