#include "platform/media/ffmpeg/FrameConverter.h"

#include "platform/media/ffmpeg/ToneMapper.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <string>

namespace tov::ff {

namespace {

int swsMatrix(AVColorSpace space)
{
    switch (space) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    default:
        return SWS_CS_ITU601;
    }
}

std::atomic<bool> softwareToneMappingForced { false };

bool isRGB(AVPixelFormat format)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    return desc && (desc->flags & AV_PIX_FMT_FLAG_RGB);
}

} // namespace

AVColorSpace FrameConverter::effectiveMatrix(const AVFrame* frame)
{
    if (frame->colorspace != AVCOL_SPC_UNSPECIFIED && frame->colorspace != AVCOL_SPC_RGB)
        return frame->colorspace;
    return frame->height < 720 ? AVCOL_SPC_SMPTE170M : AVCOL_SPC_BT709;
}

bool FrameConverter::hasZscale()
{
    static bool available = avfilter_get_by_name("zscale") != nullptr;
    return available;
}

FrameConverter::FrameConverter(unsigned threads)
    : m_threads(std::max(1u, threads))
{
}

void FrameConverter::setSoftwareToneMappingForced(bool forced) { softwareToneMappingForced = forced; }

ErrorOr<FramePtr> FrameConverter::convert(const AVFrame* source, int width, int height, AVPixelFormat format, const ColorTarget& target)
{
    bool sourceHDR = isHDRTransfer(source->color_trc);
    bool targetHDR = isHDRTransfer(target.transfer);
    if (sourceHDR && !targetHDR && target.transfer != AVCOL_TRC_UNSPECIFIED && !isRGB(format)) {
        if (hasZscale() && !softwareToneMappingForced)
            return toneMap(source, width, height, format);
        return ToneMapper::toneMapToBT709(source, width, height, format);
    }
    return scale(source, width, height, format, target);
}

ErrorOr<FramePtr> FrameConverter::scale(const AVFrame* source, int width, int height, AVPixelFormat format, const ColorTarget& target)
{
    AVColorSpace srcMatrix = effectiveMatrix(source);
    AVColorSpace dstMatrix = target.matrix != AVCOL_SPC_UNSPECIFIED ? target.matrix : srcMatrix;
    int srcRange = source->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    Key key { source->width, source->height, source->format, int(srcMatrix), srcRange, width, height, int(format), int(dstMatrix) };
    if (!m_sws || !(key == m_swsKey)) {
        // Bicubic keeps downscaled detail. Accurate rounding costs twice the time of
        // the plain vertical filter (a 4K source going to 1080p spent 20% of the
        // export's CPU in swscale, ffmpeg's scale filter 11%) and changes a scaled
        // picture by a code value at most; it stays where colours are converted,
        // whose fast path leaves seams between slices.
        bool plainScaling = !isRGB(AVPixelFormat(source->format)) && !isRGB(format) && srcMatrix == dstMatrix && srcRange == 0;
        m_sws.reset(sws_alloc_context());
        if (!m_sws)
            return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
        SwsContext* sws = m_sws.get();
        av_opt_set_int(sws, "srcw", source->width, 0);
        av_opt_set_int(sws, "srch", source->height, 0);
        av_opt_set_int(sws, "src_format", source->format, 0);
        av_opt_set_int(sws, "dstw", width, 0);
        av_opt_set_int(sws, "dsth", height, 0);
        av_opt_set_int(sws, "dst_format", format, 0);
        av_opt_set_int(sws, "sws_flags", plainScaling ? SWS_BICUBIC : SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, 0);
        av_opt_set_int(sws, "threads", m_threads, 0);
        if (sws_init_context(sws, nullptr, nullptr) < 0) {
            m_sws.reset();
            return makeMediaError(kMediaErrorUnknown, "Cannot convert this picture format");
        }
        int dstRange = isRGB(format) ? 1 : 0;
        sws_setColorspaceDetails(m_sws.get(), sws_getCoefficients(swsMatrix(srcMatrix)), srcRange,
            sws_getCoefficients(swsMatrix(dstMatrix)), dstRange, 0, 1 << 16, 1 << 16);
        m_swsKey = key;
    }
    // A picture that already is what is asked for is passed on, not copied: the
    // composition output renders at the encoder's size, and a copy of every frame
    // cost a tenth of an export's time.
    bool same = source->width == width && source->height == height && source->format == format && srcMatrix == dstMatrix && srcRange == 0
        && !isRGB(format);
    if (same) {
        FramePtr out = refFrame(source);
        if (!out)
            return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
        out->color_primaries = target.primaries != AVCOL_PRI_UNSPECIFIED ? target.primaries : source->color_primaries;
        out->color_trc = target.transfer != AVCOL_TRC_UNSPECIFIED ? target.transfer : source->color_trc;
        out->colorspace = dstMatrix;
        out->color_range = AVCOL_RANGE_MPEG;
        return out;
    }
    FramePtr out = TRY(pooledFrame(width, height, format));
    // Only the frame call spreads the work over the slice threads.
    int ret = m_threads > 1 ? sws_scale_frame(m_sws.get(), out.get(), source)
                            : sws_scale(m_sws.get(), source->data, source->linesize, 0, source->height, out->data, out->linesize);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot convert a picture");
    out->pts = source->pts;
    out->color_primaries = target.primaries != AVCOL_PRI_UNSPECIFIED ? target.primaries : source->color_primaries;
    out->color_trc = target.transfer != AVCOL_TRC_UNSPECIFIED ? target.transfer : source->color_trc;
    out->colorspace = isRGB(format) ? AVCOL_SPC_RGB : dstMatrix;
    out->color_range = isRGB(format) ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    return out;
}

ErrorOr<FramePtr> FrameConverter::pooledFrame(int width, int height, AVPixelFormat format)
{
    int size = av_image_get_buffer_size(format, width, height, kPlaneAlignment);
    if (size < 0)
        return errorFromAV(size, kMediaErrorUnknown, "Cannot convert this picture format");
    // Slack after the last plane for SIMD code that reads a little past a row.
    size += kPlaneAlignment * 2;
    if (!m_pool || m_poolSize != size) {
        m_pool.reset(av_buffer_pool_init(size_t(size), nullptr));
        m_poolSize = size;
    }
    FramePtr out = makeFrame();
    if (!m_pool || !out)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    out->buf[0] = av_buffer_pool_get(m_pool.get());
    if (!out->buf[0])
        return makeMediaError(kMediaErrorOutOfMemory, "Cannot allocate a picture");
    out->width = width;
    out->height = height;
    out->format = format;
    int ret = av_image_fill_arrays(out->data, out->linesize, out->buf[0]->data, format, width, height, kPlaneAlignment);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot convert this picture format");
    return out;
}

ErrorOr<void> FrameConverter::buildToneMapGraph(const AVFrame* source, int width, int height, AVPixelFormat format)
{
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    char args[256];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/90000:pixel_aspect=1/1", source->width, source->height, source->format);
    int ret = avfilter_graph_create_filter(&m_graphSource, avfilter_get_by_name("buffer"), "in", args, nullptr, m_graph.get());
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&m_graphSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, m_graph.get());
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot build the tone-mapping filter");
    // The equations of ToneMapper.h, step by step. HLG is linearised with the
    // exact BT.2100 EOTF (agamma=0): zimg's approximate one raises each component
    // to the system gamma on its own, which oversaturates bright colours by up to
    // 18 code values. The peak is passed rather than left to tonemap's own guess,
    // so that both paths use the same one. Going through 16-bit R'G'B' clips what
    // lies outside BT.709's gamut or above its peak to [0, 1]; encoded unclipped,
    // a BT.2020 red gives Y' below black and Cr beyond 255, a dull red once decoded.
    const char* transfer = source->color_trc == AVCOL_TRC_SMPTE2084 ? "smpte2084" : "arib-std-b67";
    // to_chars: a decimal point whatever the process's locale.
    char peak[32] {};
    std::to_chars(peak, peak + sizeof peak - 1, ToneMapper::signalPeak(source));
    std::string description = std::string("zscale=primariesin=bt2020:transferin=") + transfer + ":matrixin=2020_ncl:rangein=" + (source->color_range == AVCOL_RANGE_JPEG ? "full" : "limited")
        + ":transfer=linear:npl=100:agamma=0,format=gbrpf32le,zscale=primaries=bt709,tonemap=tonemap=hable:desat=0:peak=" + peak
        + ",zscale=transfer=bt709,format=gbrp16le,zscale=matrix=bt709:range=limited:width=" + std::to_string(width) + ":height=" + std::to_string(height)
        + ",format=" + av_get_pix_fmt_name(format);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_graphSource;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_graphSink;
    ret = avfilter_graph_parse_ptr(m_graph.get(), description.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (ret >= 0)
        ret = avfilter_graph_config(m_graph.get(), nullptr);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot build the tone-mapping filter");
    return {};
}

ErrorOr<FramePtr> FrameConverter::toneMap(const AVFrame* source, int width, int height, AVPixelFormat format)
{
    Key key { source->width, source->height, source->format, int(source->color_trc), int(source->color_range), width, height, int(format), 0,
        int(std::lround(ToneMapper::signalPeak(source) * 100)) };
    if (!m_graph || !(key == m_graphKey)) {
        TRY(buildToneMapGraph(source, width, height, format));
        m_graphKey = key;
    }
    FramePtr input = refFrame(source);
    if (!input)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    int64_t pts = source->pts;
    input->pts = 0;
    int ret = av_buffersrc_add_frame_flags(m_graphSource, input.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Tone mapping failed");
    FramePtr out = makeFrame();
    ret = av_buffersink_get_frame(m_graphSink, out.get());
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Tone mapping failed");
    out->pts = pts;
    out->color_primaries = AVCOL_PRI_BT709;
    out->color_trc = AVCOL_TRC_BT709;
    out->colorspace = AVCOL_SPC_BT709;
    out->color_range = AVCOL_RANGE_MPEG;
    return out;
}

} // namespace tov::ff
