/*
 * Answers small questions for the picker's screens from the device's insets, the main bundle, an
 * error's domain or the selection state. Nothing is cached, so each call reads its source afresh.
 */
#include "picker/screens/FenwaCommonTools.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

namespace {

// The status bar of a phone without a notch.
constexpr double kClassicStatusBarHeight = 20;

}

tov::EdgeInsets FenwaCommonTools::fenwa_safeAreaInsets()
{
    const auto insets = tov::Device::current().safeAreaInsets;
    return { insets.top, insets.left, insets.bottom, insets.right };
}

bool FenwaCommonTools::fenwa_isIPhoneX()
{
    // Judged by the bottom inset alone, not by a device model.
    return fenwa_safeAreaInsets().bottom > 0;
}

bool FenwaCommonTools::fenwa_isLandscape()
{
    return false;
}

double FenwaCommonTools::fenwa_statusBarHeight()
{
    const double top = fenwa_safeAreaInsets().top;
    // A top inset of 47 is returned as it is; an inset of 0 gives 20.
    return top > 0 ? top : kClassicStatusBarHeight;
}

std::optional<std::string> FenwaCommonTools::fenwa_getAppName()
{
    const auto bundle = tov::Bundle::main();
    for (const char* key : { tov::Bundle::kDisplayNameKey, tov::Bundle::kNameKey, "CFBundleExecutable" }) {
        // An entry that is present but empty is skipped like a missing one, so the next key gets
        // its turn.
        if (auto value = bundle->infoValue(key); value && !value->empty())
            return value;
    }
    return std::nullopt;
}

bool FenwaCommonTools::fenwa_isRightToLeftLayout()
{
    return false;
}

bool FenwaCommonTools::isICloudSyncError(const std::optional<tov::Error>& error)
{
    return error && (error->domain == "CKErrorDomain" || error->domain == "CloudPhotoLibraryErrorDomain");
}

bool FenwaCommonTools::isAssetNotSelectable(FenwaAssetModelMediaType type, size_t selectedCount, int64_t maxImagesCount,
    bool allowPickingMultipleVideo)
{
    // The limit applies to every media type. With a limit of 0 this holds even for an empty
    // selection, so nothing can be selected.
    if (static_cast<int64_t>(selectedCount) >= maxImagesCount)
        return true;
    // With one item chosen and room left, a video is refused unless several are allowed, while a
    // photo is still accepted. A video as the first item passes.
    return selectedCount > 0 && !allowPickingMultipleVideo && type == FenwaAssetModelMediaType::Video;
}
