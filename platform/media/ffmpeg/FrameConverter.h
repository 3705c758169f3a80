#pragma once

// Private to platform/media. Turns a decoded or appended picture into the size,
// pixel format and colour a consumer needs, in one pass where it can:
// - swscale with the source's and target's YCbCr matrices (a BT.601 or untagged
//   SD source written as BT.709 gets its matrix converted, not relabelled);
// - an HDR (PQ or HLG) source going to an SDR target is tone-mapped to BT.709:
//   through libavfilter's zscale + tonemap when zscale exists, otherwise by
//   ToneMapper in software; both follow the same equations (ToneMapper.h) and
//   give the same picture within a code value or two. Never just relabelled.
// Owned by one stage thread; contexts are rebuilt when the source changes.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/ffmpeg/FFmpeg.h"

#include <memory>

namespace tov::ff {

struct ColorTarget {
    AVColorPrimaries primaries { AVCOL_PRI_UNSPECIFIED };
    AVColorTransferCharacteristic transfer { AVCOL_TRC_UNSPECIFIED };
    AVColorSpace matrix { AVCOL_SPC_UNSPECIFIED };
};

class FrameConverter {
public:
    // threads > 1 scales in that many horizontal slices at once (swscale's own
    // slice threads, kept for the converter's life): for a stage whose one thread
    // would otherwise hold up the stages after it.
    explicit FrameConverter(unsigned threads = 1);

    // The matrix a picture was encoded with: its tag, else BT.601 below 720 lines
    // and BT.709 from there on (what players assume for untagged video).
    static AVColorSpace effectiveMatrix(const AVFrame* frame);
    // True when zscale is in this libavfilter build (checked once).
    static bool hasZscale();
    // Makes every converter in the process tone-map with ToneMapper even where
    // zscale exists, so that tests check both paths on one machine.
    static void setSoftwareToneMappingForced(bool forced);

    // A frame of width × height in format with target's tags (the source itself, by
    // reference, when it already is one; treat it as read-only). pts is copied.
    ErrorOr<FramePtr> convert(const AVFrame* source, int width, int height, AVPixelFormat format, const ColorTarget& target);

private:
    // Rows and planes start on this many bytes, as SIMD code in swscale and the
    // encoders wants.
    static constexpr int kPlaneAlignment = 64;
    struct BufferPoolDeleter {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };

    // A picture from this converter's pool: a fresh allocation for each frame of a
    // video maps new pages and makes the kernel zero them, a tenth of an export.
    ErrorOr<FramePtr> pooledFrame(int width, int height, AVPixelFormat format);
    ErrorOr<FramePtr> scale(const AVFrame* source, int width, int height, AVPixelFormat format, const ColorTarget& target);
    ErrorOr<FramePtr> toneMap(const AVFrame* source, int width, int height, AVPixelFormat format);
    ErrorOr<void> buildToneMapGraph(const AVFrame* source, int width, int height, AVPixelFormat format);

    unsigned m_threads;
    SwsPtr m_sws;
    // Buffers of m_poolSize bytes; a buffer still in use outlives the pool.
    std::unique_ptr<AVBufferPool, BufferPoolDeleter> m_pool;
    int m_poolSize { 0 };
    struct Key {
        int srcW, srcH, srcFormat, srcMatrix, srcRange, dstW, dstH, dstFormat, dstMatrix;
        // The tone-mapping graph's signal peak in cd/m²; 0 for swscale.
        int peak { 0 };
        bool operator==(const Key&) const = default;
    };
    Key m_swsKey {};

    FilterGraphPtr m_graph;
    AVFilterContext* m_graphSource { nullptr };
    AVFilterContext* m_graphSink { nullptr };
    Key m_graphKey {};
};

} // namespace tov::ff
