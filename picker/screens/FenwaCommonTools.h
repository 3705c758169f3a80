#pragma once

// Small tools every picker screen shares: screen geometry, the application's name,
// iCloud errors and the selection-limit test. Class methods only; the geometry reads
// the device on the main thread, the rest is pure and safe on any thread.
//
// Decision: the geometry comes from the device's facts (a full-screen window has the
// screen's safe area), the layout is always left-to-right (the toolkit lays out no
// other direction) and the status bar is portrait; when the UI toolkit offers windows
// and a status bar these read them instead.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <optional>
#include <string>

class FenwaCommonTools {
public:
    static tov::EdgeInsets fenwa_safeAreaInsets();
    static bool fenwa_isIPhoneX();
    static bool fenwa_isLandscape();
    static double fenwa_statusBarHeight();

    // The first of CFBundleDisplayName, CFBundleName and CFBundleExecutable in the
    // main bundle's information (a localised entry wins); nothing when none is set.
    static std::optional<std::string> fenwa_getAppName();
    static bool fenwa_isRightToLeftLayout();

    // True for an error of the CloudKit or cloud photo library domain.
    static bool isICloudSyncError(const std::optional<tov::Error>& error);

    // The selection is full, or it is not empty and the asset is a video while the
    // picker does not take several videos. Works on any picker type with the public
    // members selectedModels, maxImagesCount and allowPickingMultipleVideo.
    template <typename Picker>
    static bool isAssetNotSelectableFenwaImagePickerVc(const ZKOSFenwaAssetIccpModel& model, const Picker& picker)
    {
        return isAssetNotSelectable(model.type, static_cast<size_t>(picker.selectedModels.size()),
            static_cast<int64_t>(picker.maxImagesCount), picker.allowPickingMultipleVideo);
    }
    static bool isAssetNotSelectable(FenwaAssetModelMediaType type, size_t selectedCount, int64_t maxImagesCount,
        bool allowPickingMultipleVideo);
};
