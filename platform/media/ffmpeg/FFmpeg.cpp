/*
 * Stateless glue between FFmpeg's C API and the platform's types, covering handles, errors, times,
 * colour tags, channel layouts and file seeking. Apart from the log level, which is set once, the
 * functions share no state and can be called in any order. The colour and channel mappings run in
 * both directions, but several FFmpeg values can share one platform value, so a round trip may
 * return an equivalent tag instead of the original one. Values without a counterpart become a
 * neutral result, not an error.
 */
#include "platform/media/ffmpeg/FFmpeg.h"

#include "platform/media/MediaConstants.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tov::ff {

void initialize()
{
    static std::once_flag once;
    // The variable is read on the first call only, and its mere presence counts: even a value of 0
    // turns on info logging. Threads calling at the same time wait until the level is set.
    std::call_once(once, [] { av_log_set_level(std::getenv("TOV_MEDIA_FFMPEG_LOG") ? AV_LOG_INFO : AV_LOG_ERROR); });
}

// The floor of 1 applies while the count is still signed; a negative count cast first would become
// a huge unsigned number.
unsigned usableCores() { return unsigned(std::max(1, av_cpu_count())); }

unsigned scalerThreads() { return std::min(usableCores(), 4u); }

FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }

PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

FramePtr refFrame(const AVFrame* frame)
{
    FramePtr copy = makeFrame();
    // The result has its own fields, so changing its pts leaves the source alone, but
    // reference-counted pixel data is shared and must not be written. On failure the unique_ptr
    // frees the empty frame.
    if (!copy || av_frame_ref(copy.get(), frame) < 0)
        return nullptr;
    return copy;
}

std::string avErrorText(int averror)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    // For a code it doesn't know, av_strerror still writes a generic text, so its result needs no
    // check.
    av_strerror(averror, buffer, sizeof buffer);
    return buffer;
}

Error errorFromAV(int averror, MediaErrorCode fallback, const std::string& what, const std::string& path)
{
    // The caller's fallback stands unless a case below replaces it. For example, AVERROR(ENOENT)
    // with "Cannot open" gives kMediaErrorNoSuchFile and the message "Cannot open: No such file or
    // directory".
    MediaErrorCode code = fallback;
    switch (averror) {
    case AVERROR(ENOMEM):
        code = kMediaErrorOutOfMemory;
        break;
    case AVERROR(ENOSPC):
    case AVERROR(EDQUOT):
        code = kMediaErrorDiskFull;
        break;
    case AVERROR(ENOENT):
        code = kMediaErrorNoSuchFile;
        break;
    case AVERROR(EEXIST):
        code = kMediaErrorFileAlreadyExists;
        break;
    case AVERROR_ENCODER_NOT_FOUND:
        code = kMediaErrorEncoderNotFound;
        break;
    case AVERROR_DECODER_NOT_FOUND:
        code = kMediaErrorDecoderNotFound;
        break;
    case AVERROR_DEMUXER_NOT_FOUND:
        code = kMediaErrorFileFormatNotRecognized;
        break;
    default:
        break;
    }
    std::string text = avErrorText(averror);
    Error error = makeMediaError(code, what + ": " + text, path);
    // Keeps the raw code, since different FFmpeg errors can end in the same media code, as ENOSPC
    // and EDQUOT do.
    error.userInfo[kFFmpegErrorCodeKey] = std::to_string(averror);
    error.userInfo[kFFmpegErrorTextKey] = text;
    return error;
}

MediaTime toMediaTime(int64_t timestamp, AVRational timeBase)
{
    if (timestamp == AV_NOPTS_VALUE || timeBase.den <= 0)
        return MediaTime::invalid();
    if (timeBase.num == 1)
        return MediaTime::make(timestamp, timeBase.den);
    // With a base of 1001/30000, timestamp 30 starts as 30/30000 and is multiplied by 1001, which
    // is 30030/30000 or 1.001 s.
    return MediaTime::make(timestamp, timeBase.den).multiply(timeBase.num);
}

int64_t fromMediaTime(const MediaTime& time, AVRational timeBase)
{
    if (!time.isNumeric())
        return AV_NOPTS_VALUE;
    // Halves round away from zero: 1/2000 s in a 1/1000 base becomes 1, and -1/2000 s becomes -1.
    // The rescale also avoids the overflow a plain 64-bit multiplication could hit.
    return av_rescale_q_rnd(time.value, AVRational { 1, time.timescale }, timeBase, AVRounding(AV_ROUND_NEAR_INF));
}

std::string primariesName(AVColorPrimaries v)
{
    switch (v) {
    case AVCOL_PRI_BT709:
        return kColorPrimariesITU_R_709_2;
    case AVCOL_PRI_BT2020:
        return kColorPrimariesITU_R_2020;
    // Both tags describe the same primaries; primariesFromName gives back SMPTE170M for either.
    case AVCOL_PRI_SMPTE170M:
    case AVCOL_PRI_SMPTE240M:
        return kColorPrimariesSMPTE_C;
    case AVCOL_PRI_BT470BG:
        return kColorPrimariesEBU_3213;
    case AVCOL_PRI_SMPTE432:
        return kColorPrimariesP3_D65;
    default:
        return {};
    }
}

std::string transferName(AVColorTransferCharacteristic v)
{
    switch (v) {
    // These four share one curve, so a BT.2020 SDR tag comes back from transferFromName as BT709.
    case AVCOL_TRC_BT709:
    case AVCOL_TRC_SMPTE170M:
    case AVCOL_TRC_BT2020_10:
    case AVCOL_TRC_BT2020_12:
        return kTransferFunctionITU_R_709_2;
    case AVCOL_TRC_SMPTE2084:
        return kTransferFunctionSMPTE_ST_2084_PQ;
    case AVCOL_TRC_ARIB_STD_B67:
        return kTransferFunctionITU_R_2100_HLG;
    case AVCOL_TRC_SMPTE240M:
        return kTransferFunctionSMPTE_240M_1995;
    case AVCOL_TRC_LINEAR:
        return kTransferFunctionLinear;
    case AVCOL_TRC_IEC61966_2_1:
        return kTransferFunctionIEC_sRGB;
    default:
        return {};
    }
}

std::string matrixName(AVColorSpace v)
{
    switch (v) {
    case AVCOL_SPC_BT709:
        return kYCbCrMatrixITU_R_709_2;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return kYCbCrMatrixITU_R_601_4;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return kYCbCrMatrixITU_R_2020;
    case AVCOL_SPC_SMPTE240M:
        return kYCbCrMatrixSMPTE_240M_1995;
    default:
        return {};
    }
}

AVColorPrimaries primariesFromName(const std::string& n)
{
    if (n == kColorPrimariesITU_R_709_2)
        return AVCOL_PRI_BT709;
    if (n == kColorPrimariesITU_R_2020)
        return AVCOL_PRI_BT2020;
    if (n == kColorPrimariesSMPTE_C)
        return AVCOL_PRI_SMPTE170M;
    if (n == kColorPrimariesEBU_3213)
        return AVCOL_PRI_BT470BG;
    if (n == kColorPrimariesP3_D65)
        return AVCOL_PRI_SMPTE432;
    return AVCOL_PRI_UNSPECIFIED;
}

AVColorTransferCharacteristic transferFromName(const std::string& n)
{
    if (n == kTransferFunctionITU_R_709_2)
        return AVCOL_TRC_BT709;
    if (n == kTransferFunctionSMPTE_ST_2084_PQ)
        return AVCOL_TRC_SMPTE2084;
    if (n == kTransferFunctionITU_R_2100_HLG)
        return AVCOL_TRC_ARIB_STD_B67;
    if (n == kTransferFunctionSMPTE_240M_1995)
        return AVCOL_TRC_SMPTE240M;
    if (n == kTransferFunctionLinear)
        return AVCOL_TRC_LINEAR;
    if (n == kTransferFunctionIEC_sRGB)
        return AVCOL_TRC_IEC61966_2_1;
    return AVCOL_TRC_UNSPECIFIED;
}

AVColorSpace matrixFromName(const std::string& n)
{
    if (n == kYCbCrMatrixITU_R_709_2)
        return AVCOL_SPC_BT709;
    if (n == kYCbCrMatrixITU_R_601_4)
        return AVCOL_SPC_SMPTE170M;
    // matrixName uses this name for constant luminance too, so that distinction is lost on the way
    // back.
    if (n == kYCbCrMatrixITU_R_2020)
        return AVCOL_SPC_BT2020_NCL;
    if (n == kYCbCrMatrixSMPTE_240M_1995)
        return AVCOL_SPC_SMPTE240M;
    return AVCOL_SPC_UNSPECIFIED;
}

// FrameConverter::convert chooses tone mapping by this test, and buildToneMapGraph treats whatever
// isn't PQ as HLG. Another curve accepted here needs its own handling there.
bool isHDRTransfer(AVColorTransferCharacteristic trc)
{
    return trc == AVCOL_TRC_SMPTE2084 || trc == AVCOL_TRC_ARIB_STD_B67;
}

AudioChannelLayout channelLayoutFromAV(const AVChannelLayout& layout)
{
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    AVChannelLayout back51 = AV_CHANNEL_LAYOUT_5POINT1_BACK;
    AVChannelLayout side51 = AV_CHANNEL_LAYOUT_5POINT1;
    // The comparison returns 0 for equal layouts. A layout with only a channel count and no
    // speaker order doesn't equal mono or stereo, so it reaches the discrete tag at the end.
    if (!av_channel_layout_compare(&layout, &mono))
        return { kAudioChannelLayoutTagMono, 0, 0 };
    if (!av_channel_layout_compare(&layout, &stereo))
        return { kAudioChannelLayoutTagStereo, 0, 0 };
    if (!av_channel_layout_compare(&layout, &back51) || !av_channel_layout_compare(&layout, &side51))
        return { kAudioChannelLayoutTagMPEG_5_1_A, 0, 0 };
    // The channel count goes into the low bits, where avChannelLayoutFromTag reads it: eight
    // channels set them to 8.
    return { kAudioChannelLayoutTagDiscreteInOrder | uint32_t(layout.nb_channels), 0, 0 };
}

AVChannelLayout avChannelLayoutFromTag(uint32_t tag, int channels)
{
    AVChannelLayout layout {};
    switch (tag) {
    case kAudioChannelLayoutTagMono:
        layout = AV_CHANNEL_LAYOUT_MONO;
        return layout;
    case kAudioChannelLayoutTagStereo:
        layout = AV_CHANNEL_LAYOUT_STEREO;
        return layout;
    case kAudioChannelLayoutTagMPEG_5_1_A:
    case kAudioChannelLayoutTagMPEG_5_1_D:
        // FFmpeg orders channels its own way; the muxer writes the matching
        // channel configuration, so only the set of speakers matters here.
        layout = AV_CHANNEL_LAYOUT_5POINT1_BACK;
        return layout;
    default:
        // A positive channel count wins over the one in the tag. FFmpeg then picks its default
        // layout for that count.
        av_channel_layout_default(&layout, channels > 0 ? channels : int(tag & 0xffff));
        return layout;
    }
}

uint32_t codecFourCC(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_H264:
        return fourCC("avc1");
    case AV_CODEC_ID_HEVC:
        return fourCC("hvc1");
    case AV_CODEC_ID_AAC:
        return kAudioFormatMPEG4AAC;
    case AV_CODEC_ID_MPEG4:
        return fourCC("mp4v");
    // One code covers all three PCM variants, so byte order and sample type can't be recovered
    // from it.
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_F32LE:
        return kAudioFormatLinearPCM;
    default:
        return 0;
    }
}

int64_t seekDescriptor(void* opaque, int64_t offset, int whence)
{
    int fd = *static_cast<int*>(opaque);
    // This is a size query, not a position lseek knows, so it is answered first and leaves the
    // file offset unmoved.
    if (whence == AVSEEK_SIZE) {
        struct stat info;
        return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is an FFmpeg flag added to whence; lseek would reject the value with the bit
    // still set.
    off_t result = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return result < 0 ? AVERROR(errno) : int64_t(result);
}

} // namespace tov::ff
