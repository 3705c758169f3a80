#pragma once

// The record that travels through every compression flow: one per picked
// photo-library asset, holding what is known of the source (before values), what
// the output will be (after values, first estimated, then measured) and the item's
// own choices. Read and written on the main thread, except for the compress screen's
// probes, which finish before anyone reads the values they write. Owned by the screen
// that lists it and handed to the drivers.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tov {
class PhotoAsset;
}

class ZKAssetEmslModel : public std::enable_shared_from_this<ZKAssetEmslModel> {
public:
    static std::shared_ptr<ZKAssetEmslModel> create();

    // A new model of the asset: codec 0, duration and pixel size; for a video its file
    // size, its bit rate from size and duration and the output "mp4"; for a photo its
    // file size and "png" or "jpg" by its original's extension; frame rate -1.
    static std::shared_ptr<ZKAssetEmslModel> modelWithAsset(std::shared_ptr<const tov::PhotoAsset> asset);

    // Bits per second of a file of bytes lasting duration seconds, with the bit count
    // held in single precision; 0 when the duration is not above 0.
    static uint64_t bitRateForFileSize(uint64_t bytes, double duration);

    // Re-reads the source values of the asset and resets the after values to them.
    // For a video everything is set on return; for a photo the file size, bit rate
    // and estimated size follow later on the main queue.
    void updateAssetModelValue();

    std::shared_ptr<const tov::PhotoAsset> asset;
    // Seconds.
    double duration { 0 };
    // 0 H.264, 1 HEVC.
    int64_t videoCodec { 0 };
    // Pixels.
    tov::Size beforeVideoSize;
    // Bytes.
    uint64_t beforeVideoFileSize { 0 };
    // Bits per second.
    uint64_t beforeBitRate { 0 };
    // Frames per second; -1 while unknown.
    int64_t beforeFrameRate { -1 };
    tov::Size afterVideoSize;
    // Estimated output size in bytes.
    uint64_t afterVideoFileSize { 0 };
    // Average video bit rate of the output in bits per second.
    uint64_t afterBitRate { 0 };
    uint64_t afterFrameRate { 0 };
    // Bytes of the file actually written.
    uint64_t afterRealFileSize { 0 };
    std::string destFilePath;
    // Seconds; the design keeps the trim start in single precision.
    float trimBeginTime { 0 };
    // Seconds; 0 means the whole asset.
    double trimDuration { 0 };
    // Extension without the dot: "mp4", "mov", "m4v", "png" or "jpg".
    std::string outputFormat;
    bool keepSpatialAudio { false };
    bool isVideoMute { false };
    // JPEG quality 0..1 for photos.
    float compressionQuality { 0 };

    // Diagnostics only.
    std::string description() const;

private:
    ZKAssetEmslModel() = default;
};
