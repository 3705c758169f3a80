#pragma once

// Output settings as the platform's settings dictionaries carry them, one typed
// field per key: writer video and audio settings, the linear-PCM settings of
// reader audio outputs and the pixel-buffer attributes of reader video outputs
// and pixel-buffer adaptors. Plain values; unset optionals mean "key absent".

#include "platform/media/FormatDescription.h"
#include "platform/media/MediaConstants.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tov {

struct VideoCompressionProperties {
    // Bits per second.
    std::optional<int64_t> averageBitRate;
    // kProfileLevel... names; empty picks the codec's default (H.264 High, HEVC Main).
    std::string profileLevel;
    // Frames between key frames at most.
    std::optional<int> maxKeyFrameInterval;
    std::optional<bool> allowFrameReordering;
    // A hint only; the encoder measures the real rate from the first frames.
    std::optional<double> expectedSourceFrameRate;
};

struct VideoColorProperties {
    std::string colorPrimaries;
    std::string transferFunction;
    std::string yCbCrMatrix;
};

struct VideoOutputSettings {
    // kVideoCodecTypeH264 or kVideoCodecTypeHEVC.
    std::string codec;
    // Encoded size; odd values are rounded down to even (the encoders need 4:2:0).
    double width { 0 };
    double height { 0 };
    VideoCompressionProperties compressionProperties;
    std::optional<VideoColorProperties> colorProperties;
};

struct AudioOutputSettings {
    // kAudioFormatMPEG4AAC, kAudioFormatMPEG4AAC_HE (written as AAC-LC) or, for
    // reader outputs, kAudioFormatLinearPCM.
    uint32_t formatID { kAudioFormatLinearPCM };
    // 0 keeps the source's (reader) / is required (writer).
    int numberOfChannels { 0 };
    double sampleRate { 0 };
    int64_t encoderBitRate { 0 };
    std::optional<AudioChannelLayout> channelLayout;
    // Linear PCM only: 32-bit float (default) or 16-bit signed integer, interleaved.
    int linearPCMBitDepth { 32 };
    bool linearPCMIsFloat { true };
};

struct PixelBufferAttributes {
    // Absent: the reader picks (YUV, 8 or 10 bits like the source).
    std::optional<PixelFormat> pixelFormat;
    int width { 0 };
    int height { 0 };
    // Accepted for the platform's sake; they change nothing here.
    bool openGLESTextureCompatibility { false };
    bool openGLESFBOCompatibility { false };
};

} // namespace tov
