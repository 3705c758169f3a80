/*
 * Builds the texts, colour and icon name for one grid cell from an item, its byte count and its
 * edit type. Each part is filled independently, so an unknown size drops the size and rate texts
 * but leaves the others.
 */
#include "picker/screens/FenwaAssetCellContent.h"

#include "compression/engine/ZKEditedVideoAsset.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKStringFormat.h"
#include "picker/screens/FenwaAssetBitRate.h"

#include <string>

tov::Color FenwaAssetCellContent::highBitRateColor()
{
    return ZKColorConstructors::colorWithHexRGB("#FF8557");
}

// Any edit type other than compressed or split falls through to the default icon, so the result is
// never empty.
std::string FenwaAssetCellContent::iconNameForEditType(int64_t editType)
{
    if (editType == ZKEditedVideoAsset::kEditTypeCompressed)
        return "zkos_eoes_BrimvaledIcon";
    if (editType == ZKEditedVideoAsset::kEditTypeSplit)
        return "zkos_eoes_VideoSplitIcon";
    return "VideoSendIcon";
}

FenwaAssetCellContent FenwaAssetCellContent::make(const ZKOSFenwaAssetIccpModel& model, int64_t bytes, int64_t editType)
{
    FenwaAssetCellContent content;
    // Dereferenced without a test, so the caller must pass a model whose asset is set.
    const auto& asset = *model.asset;
    if (asset.pixelWidth != 0 && asset.pixelHeight != 0)
        content.resolutionText = std::to_string(asset.pixelWidth) + "x" + std::to_string(asset.pixelHeight);
    if (bytes > 0)
        content.fileSizeText = ZKStringFormat::stringWithFileSizeInThousands(static_cast<uint64_t>(bytes));
    content.durationText = model.timeLength;
    // White is the default and is replaced only by a high rate: 1,500,000 bytes over 3 seconds
    // give 4,000,000 bits per second, above the 3,500,000 limit, while 1,000,000 bytes over the
    // same time stay white.
    content.bitRateColor = tov::Color::white();
    if (const auto rate = FenwaAssetBitRate::bitRate(bytes, asset.duration)) {
        content.bitRateText = FenwaAssetBitRate::bitRateText(*rate);
        if (FenwaAssetBitRate::isHighBitRate(*rate))
            content.bitRateColor = highBitRateColor();
    }
    content.iconName = iconNameForEditType(editType);
    return content;
}
