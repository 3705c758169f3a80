#pragma once

// What one grid cell shows for an item, worked out apart from the cell's views so it
// can be checked on its own: the resolution, the file size, the duration, the average
// bit rate and its colour, and the icon that tells whether the app already
// compressed or split the video. A plain value made by make(); any thread.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/graphics/Color.h"

#include <cstdint>
#include <optional>
#include <string>

class FenwaAssetCellContent {
public:
    // The bit rate's colour above the high rate ("#FF8557").
    static tov::Color highBitRateColor();
    // The icon of an item by its edit type in the processed-asset registry.
    static std::string iconNameForEditType(int64_t editType);

    // model must have an asset; bytes is the item's file size as read (0 or less: unknown).
    static FenwaAssetCellContent make(const ZKOSFenwaAssetIccpModel& model, int64_t bytes, int64_t editType);

    // "1920x1080", or nothing when a pixel dimension is 0.
    std::optional<std::string> resolutionText;
    // Decimal units, empty when the size is unknown.
    std::string fileSizeText;
    std::string durationText;
    // "4.0Mbps", or nothing without bytes or a usable duration.
    std::optional<std::string> bitRateText;
    tov::Color bitRateColor;
    std::string iconName;
};
