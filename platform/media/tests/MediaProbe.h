#pragma once

// What writer and reader tests read back from a file, straight from FFmpeg so
// the checks do not depend on the layer they check: stream parameters, packet
// sizes and flags, the first decoded picture with the bitstream's own colour
// tags, and the container's boxes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tov::test {

struct PacketInfo {
    int64_t pts;
    int64_t dts;
    int size;
    bool key;
    // FNV-1a of the packet's bytes, to tell copied streams from re-encoded ones.
    uint32_t hash { 0 };
};

struct StreamInfo {
    AVMediaType type { AVMEDIA_TYPE_UNKNOWN };
    AVCodecID codec { AV_CODEC_ID_NONE };
    uint32_t codecTag { 0 };
    int profile { 0 };
    int width { 0 };
    int height { 0 };
    int pixelFormat { -1 };
    int channels { 0 };
    int sampleRate { 0 };
    double durationSeconds { 0 };
    std::vector<PacketInfo> packets;
    // From the first decoded picture, ignoring the container's colr box.
    AVColorPrimaries bitstreamPrimaries { AVCOL_PRI_UNSPECIFIED };
    AVColorTransferCharacteristic bitstreamTransfer { AVCOL_TRC_UNSPECIFIED };
    AVColorSpace bitstreamMatrix { AVCOL_SPC_UNSPECIFIED };
    // Luma and chroma of the first picture at (2, 2): inside the fixture's marker.
    int cornerY { -1 };
    int cornerCb { -1 };
    int cornerCr { -1 };
    // That picture itself, for checks that read more of it.
    std::shared_ptr<const AVFrame> picture;

    int64_t totalBytes() const;
};

struct FileInfo {
    std::string majorBrand;
    std::vector<StreamInfo> streams;
    // The colr box: "nclx" or "nclc" and its three 16-bit codes; empty kind if none.
    std::string colrKind;
    int colrPrimaries { 0 };
    int colrTransfer { 0 };
    int colrMatrix { 0 };
};

FileInfo inspect(const std::string& path);
bool fileExists(const std::string& path);
// True while a writer stages the file for path: a hidden staging file of path's name
// is in its folder (the path itself appears only once the file is complete).
bool isBeingWritten(const std::string& path);

} // namespace tov::test
