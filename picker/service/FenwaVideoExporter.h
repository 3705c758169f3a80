#pragma once

// The picker's video side: a library video as a player item, a library video exported
// to a fresh MPEG-4 file in the app's private tmp folder (for the in-picker trim
// screen), the name such a file gets, and the first picture of a video file.
//
// Threads: any caller's. Player items are made and handed out on the main queue (the
// toolkit's player items belong to it); export results run once, on main.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Image.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/TimeRange.h"
#include "platform/photos/ImageRequestOptions.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/RequestInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class FenwaVideoExporter {
public:
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;
    using VideoCompletion = std::function<void(std::shared_ptr<tov::PlayerItem> item, const tov::RequestInfo& info)>;
    using ExportSuccess = std::function<void(const std::string& outputPath)>;
    using ExportFailure = std::function<void(const std::string& errorMessage, const std::optional<tov::Error>& error)>;

    // With network access (an iCloud-only video is downloaded first); progress on main.
    // Without an item, the info carries the error.
    static tov::ImageRequestID requestPlayerItem(const AssetPointer& asset, tov::RequestProgressHandler progressHandler,
        VideoCompletion completion);

    // Exports with the preset (medium quality when empty) over the time range
    // (everything when it is empty or invalid). success(path) or failure(message,
    // error) runs once, on main; a failed or cancelled export leaves no file behind.
    static void exportVideo(const AssetPointer& asset, const std::string& presetName, const tov::TimeRange& timeRange,
        ExportSuccess success, ExportFailure failure);

    // A fresh name in the app's private tmp folder, created exclusively (empty) so that
    // no other writer can take it; the exporter replaces it and removes it on failure.
    static tov::ErrorOr<std::string> reserveOutputPath();

    // The first picture of a video file, upright, or null when none can be made.
    static std::shared_ptr<tov::Image> firstFrameOfVideoFile(const std::string& path);
};
