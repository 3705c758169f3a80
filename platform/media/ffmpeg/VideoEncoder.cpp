#include "platform/media/ffmpeg/VideoEncoder.h"

#include "platform/foundation/Log.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/ffmpeg/OutputFile.h"
#include "platform/media/ffmpeg/PictureLimits.h"

#include <cmath>

namespace tov::ff {

namespace {

bool isH264Profile(const std::string& p)
{
    return p.empty() || p == kProfileLevelH264BaselineAutoLevel || p == kProfileLevelH264MainAutoLevel || p == kProfileLevelH264HighAutoLevel;
}

bool isHEVCProfile(const std::string& p)
{
    return p.empty() || p == kProfileLevelHEVCMainAutoLevel || p == kProfileLevelHEVCMain10AutoLevel;
}

// Only called on sizes validate has bounded, so the conversion cannot overflow.
int evenDown(double v) { return std::max(0, int(v)) & ~1; }

ErrorOr<void> checkPictureSize(double width, double height, bool h264)
{
    // NaN and negative sizes fail here, before any integer conversion.
    if (!(width >= 2 && height >= 2))
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Video settings need a width and height of at least 2");
    const char* codec = h264 ? "H.264" : "HEVC";
    auto text = [](double v) { return v < 1e15 ? std::to_string(int64_t(v)) : std::string("(huge)"); };
    std::string size = text(width) + "x" + text(height);
    int64_t sideLimit = h264 ? kH264MaxMacroblocksPerSide * 16 : kHEVCMaxSide;
    if (width > double(sideLimit) || height > double(sideLimit)) {
        return makeMediaError(kMediaErrorUnsupportedOutputSettings,
            "The video size " + size + " is larger than " + codec + " allows: at most " + std::to_string(sideLimit) + " pixels a side");
    }
    int64_t w = evenDown(width);
    int64_t h = evenDown(height);
    bool tooLarge = h264 ? ((w + 15) / 16) * ((h + 15) / 16) > kH264MaxMacroblocks : w * h > kHEVCMaxLumaSamples;
    if (tooLarge) {
        return makeMediaError(kMediaErrorUnsupportedOutputSettings,
            "The video size " + size + " is larger than " + codec + " allows: at most 35,651,584 pixels a picture (such as 8192x4352)");
    }
    return {};
}

// Without a key-frame interval the platform lets the encoder choose; ten seconds
// keeps seeking usable without costing much.
constexpr double kDefaultKeyFrameSeconds = 10;
// The MPEG clock: 1/24, 1/25, 1/30, 1/50, 1/60 and 1001/30000 s are whole ticks.
constexpr int32_t kFallbackTimescale = 90000;

} // namespace

ErrorOr<void> VideoEncoder::validate(const VideoOutputSettings& s)
{
    bool h264 = s.codec == kVideoCodecTypeH264;
    bool hevc = s.codec == kVideoCodecTypeHEVC;
    if (!h264 && !hevc)
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Unsupported video codec: " + s.codec);
    TRY(checkPictureSize(s.width, s.height, h264));
    const std::string& profile = s.compressionProperties.profileLevel;
    if ((h264 && !isH264Profile(profile)) || (hevc && !isHEVCProfile(profile)))
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "The profile " + profile + " does not fit the codec " + s.codec);
    const char* encoderName = h264 ? "libx264" : "libx265";
    if (!avcodec_find_encoder_by_name(encoderName))
        return makeMediaError(kMediaErrorEncoderNotFound, std::string("This FFmpeg has no ") + encoderName);
    return {};
}

VideoEncoder::VideoEncoder(VideoOutputSettings settings, AffineTransform transform, OutputFile& file, int stream, RateCeiling shares)
    : m_settings(std::move(settings))
    , m_transform(transform)
    , m_file(file)
    , m_stream(stream)
    , m_converter(scalerThreads())
    , m_packet(makePacket())
    , m_ceiling(shares)
{
    m_hevc = m_settings.codec == kVideoCodecTypeHEVC;
    m_width = evenDown(m_settings.width);
    m_height = evenDown(m_settings.height);
    if (m_width != int(m_settings.width) || m_height != int(m_settings.height)) {
        logLine("media: video size " + std::to_string(m_settings.width) + "x" + std::to_string(m_settings.height) + " rounded down to even " + std::to_string(m_width) + "x" + std::to_string(m_height));
    }
    m_format = m_settings.compressionProperties.profileLevel == kProfileLevelHEVCMain10AutoLevel ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
    if (m_settings.colorProperties) {
        m_color.primaries = primariesFromName(m_settings.colorProperties->colorPrimaries);
        m_color.transfer = transferFromName(m_settings.colorProperties->transferFunction);
        m_color.matrix = matrixFromName(m_settings.colorProperties->yCbCrMatrix);
    }
    m_ceiling.ceiling = double(m_settings.compressionProperties.averageBitRate.value_or(0));
}

ErrorOr<void> VideoEncoder::encode(const SampleBuffer& sample)
{
    if (m_encoder)
        return encodeFrame(sample);
    // Hold the first picture until the second one tells the frame rate; the
    // caller's sample lives only during this call, so keep a sample of our own.
    if (m_held.empty()) {
        m_held.push_back(SampleBuffer::createForImage(sample.imageBuffer(), sample.presentationTimeStamp(), sample.duration()));
        return {};
    }
    MediaTime interval = sample.presentationTimeStamp() - m_held.front()->presentationTimeStamp();
    m_interval = interval;
    AVRational rate = av_d2q(1.0 / interval.seconds(), 1000000);
    TRY(open(rate, m_held.front()->imageBuffer()->frame()));
    auto first = std::move(m_held.front());
    m_held.clear();
    TRY(encodeFrame(*first));
    return encodeFrame(sample);
}

ErrorOr<void> VideoEncoder::open(AVRational frameRate, const AVFrame* first)
{
    if (frameRate.num <= 0 || frameRate.den <= 0) {
        double hint = m_settings.compressionProperties.expectedSourceFrameRate.value_or(30);
        frameRate = av_d2q(hint > 0 ? hint : 30, 1000000);
    }
    // Without colour settings the stream keeps the tags of what it is given.
    if (!m_settings.colorProperties) {
        m_color.primaries = first->color_primaries;
        m_color.transfer = first->color_trc;
        m_color.matrix = FrameConverter::effectiveMatrix(first);
        if (first->format == AV_PIX_FMT_BGRA)
            m_color = { AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709 };
    }
    // The time base of the first picture's times: composition outputs use 1/fps,
    // track outputs their stream's base, so timestamps stay exact.
    // A base whose ticks cannot express the frame interval exactly (times in whole
    // seconds, say) falls back to 90 kHz, which holds every common rate exactly.
    m_timescale = m_held.empty() ? kFallbackTimescale : m_held.front()->presentationTimeStamp().timescale;
    if (m_interval.isNumeric() && m_interval.convertScale(m_timescale).hasBeenRounded())
        m_timescale = std::max(m_timescale, kFallbackTimescale);
    m_frameRate = frameRate;
    m_ceiling.frameRate = av_q2d(frameRate);
    // Only a ceiling makes a second attempt worth holding pictures for, and only a
    // clip that may be short. A clip of known length whose pictures would pass the
    // limit is not held at all: it would be released part-way, its held pictures
    // having cost their memory for nothing (a 6 s 4K clip going to 1080p held 512 MB).
    double expected = m_ceiling.expectedSeconds;
    double heldBytes = expected * av_q2d(frameRate) * double(av_image_get_buffer_size(m_format, m_width, m_height, 1));
    bool mayBeShort = expected <= 0 || (expected <= kRetryClipSeconds && heldBytes <= double(kMaxHeldBytes));
    double rate = m_ceiling.ceiling > 0 ? m_ceiling.streamingRate() : 0;
    m_encoder = TRY(makeEncoder(rate, RateBound::Tracking));
    planKeyFrames(expected * av_q2d(frameRate), m_encoder->gop_size);
    m_holding = m_ceiling.ceiling > 0 && mayBeShort;
    if (m_holding)
        return {};
    return m_file.streamReady(m_stream, m_encoder.get(), m_transform, m_hevc);
}

unsigned VideoEncoder::x264Threads(unsigned cores) { return std::max(std::min(cores, 2u), cores * 3 / 4); }

// Left to themselves, x264 and x265 put a key frame every maximum interval, so a clip
// that ends just after one pays for a whole key frame in its last picture or two,
// after the rate control could still make up for it: a 4.07 s clip of still, grainy
// pictures at 14 Mb/s ended on a 1 MB key frame and came out 6% over its rate. Spread
// evenly over the expected pictures, the key frames come as often from the first
// second on as they will overall, and the rate control plans for them.
void VideoEncoder::planKeyFrames(double expectedFrames, int maxInterval)
{
    m_keyFrameSpacing = 0;
    int64_t frames = std::llround(expectedFrames);
    if (maxInterval < 1 || frames <= maxInterval)
        return;
    int64_t groups = (frames + maxInterval - 1) / maxInterval;
    m_keyFrameSpacing = double(frames) / double(groups);
}

bool VideoEncoder::isPlannedKeyFrame(int64_t index) const
{
    if (m_keyFrameSpacing <= 0)
        return false;
    int64_t group = std::llround(double(index) / m_keyFrameSpacing);
    return std::llround(double(group) * m_keyFrameSpacing) == index;
}

// x264's and x265's one-pass ABR start from a fixed guess of what a picture costs and
// pay a wrong guess back slowly: their correction lets the excess grow to about
// 2 × tolerance × the rate × √(seconds so far) before it even doubles the quantizer
// step. On grainy camera pictures at the rates phones record at, the guess is far too
// fine: x264 at 14 Mb/s on 1080p spent 3.3 seconds' worth of bits on the first
// second, starved the next (0.2 seconds' worth) and still ended 9% over the rate after
// ten seconds, 5% after twenty; x265 ended 3.4% over. At 4 Mb/s the same pictures
// quantize coarsely enough for the guess to hold.
std::string VideoEncoder::rateControlParameters(int64_t kbps, RateBound bound) const
{
    kbps = std::max<int64_t>(1, kbps);
    auto vbv = [](int64_t maxRate, int64_t buffer) {
        return "vbv-maxrate=" + std::to_string(maxRate) + ":vbv-bufsize=" + std::to_string(buffer) + ":vbv-init=0.5";
    };
    // A VBV at the rate whose buffer of one second starts half full can never let the
    // stream run more than half a second of bits ahead.
    if (bound == RateBound::Strict)
        return vbv(kbps, kbps);
    // x265 has no tolerance to tighten: a VBV at the rate with two seconds of buffer
    // keeps its start and its bursts (a screen recording that scrolls now and then ran
    // 8% to 11% over in ten seconds) within the buffer, and lands about 1% under.
    if (m_hevc)
        return vbv(kbps, 2 * kbps);
    // x264: a tolerance of a tenth pays an excess back within a second or two, and a
    // VBV at twice the rate with two seconds of buffer at the rate holds the start to
    // about a second's worth. Camera-like clips from 480p at 4 Mb/s to 1080p at 25
    // Mb/s, 25 to 60 fps, then landed within ±0.5% of the rate, with a better SSIM than
    // ABR alone gave them (no starved second). A VBV at the rate itself would hold as
    // well but starves the key frames of still and screen-like pictures, whose cost
    // comes all at once (SSIM 0.945 instead of 0.963 on a still 1080p clip at 6 Mb/s).
    // Below kSteadyQuantizerBitsPerPixel the tolerance mostly makes the quantizer swing
    // from picture to picture: a 4K 10-bit source going to 1080p at 6 Mb/s (0.1 bit a
    // pixel) lost 0.0037 SSIM to it, all of it luma, against ffmpeg's plain ABR.
    // Holding the quantizer to two steps from one picture to the next won 0.0009 of it
    // back. A looser tolerance won more (0.0018 with two tenths) but let noisy 360p and
    // 720p clips at 0.1 bit a pixel end up to 1.4% over their rate. The rest of that
    // loss is the tolerance's alone, not the bits: with a key frame every second,
    // ffmpeg's own x264 given these parameters lands at our SSIM (0.9736 on that
    // source), with the VBV alone at 0.9763 for the same bits, and ffmpeg's plain ABR
    // at 0.9760 with 3.6% more; but without the tolerance noisy 1080p and 720p clips
    // of 20 and 60 s at 0.1 bit a pixel ended 0.4% and 1.3% over their setting.
    double pixelsPerSecond = double(m_width) * double(m_height) * av_q2d(m_frameRate);
    bool steady = pixelsPerSecond > 0 && double(kbps) * 1000 / pixelsPerSecond < kSteadyQuantizerBitsPerPixel;
    return std::string("ratetol=0.1:") + (steady ? "qpstep=2:" : "") + vbv(2 * kbps, 2 * kbps);
}

ErrorOr<CodecContextPtr> VideoEncoder::makeEncoder(double bitRate, RateBound bound) const
{
    const AVCodec* codec = avcodec_find_encoder_by_name(m_hevc ? "libx265" : "libx264");
    if (!codec)
        return makeMediaError(kMediaErrorEncoderNotFound, m_hevc ? "This FFmpeg has no libx265" : "This FFmpeg has no libx264");
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    AVCodecContext* c = encoder.get();
    const auto& props = m_settings.compressionProperties;
    c->width = m_width;
    c->height = m_height;
    c->pix_fmt = m_format;
    c->sample_aspect_ratio = AVRational { 1, 1 };
    c->time_base = AVRational { 1, m_timescale };
    c->framerate = m_frameRate;
    if (bitRate > 0)
        c->bit_rate = int64_t(bitRate);
    double fps = av_q2d(m_frameRate);
    c->gop_size = props.maxKeyFrameInterval && *props.maxKeyFrameInterval > 0 ? *props.maxKeyFrameInterval : int(std::lround(fps * kDefaultKeyFrameSeconds));
    bool baseline = props.profileLevel == kProfileLevelH264BaselineAutoLevel;
    bool noReordering = baseline || (props.allowFrameReordering && !*props.allowFrameReordering);
    if (noReordering)
        c->max_b_frames = 0;
    c->color_primaries = m_color.primaries;
    c->color_trc = m_color.transfer;
    c->colorspace = m_color.matrix;
    c->color_range = AVCOL_RANGE_MPEG;
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The codec context's default of one thread would leave x265 on a single frame
    // thread, encoding at a third of the speed the cores allow: x265 sizes its own
    // (0). x264 left to itself takes one and a half threads per core, as if it had
    // the machine alone; here decoding and scaling take about a quarter of the
    // CPU, and with three quarters of the cores as frame threads a 1080p to 720p
    // export ran 6% faster and held 40 MB less.
    c->thread_count = m_hevc ? 0 : int(x264Threads(usableCores()));

    std::string rateControl = bitRate > 0 ? rateControlParameters(int64_t(bitRate / 1000), bound) : std::string();
    AVDictionary* options = nullptr;
    if (m_hevc) {
        av_dict_set(&options, "preset", kX265Preset, 0);
        av_dict_set(&options, "profile", m_format == AV_PIX_FMT_YUV420P10LE ? "main10" : "main", 0);
        std::string params = "log-level=error:keyint=" + std::to_string(c->gop_size);
        if (noReordering)
            params += ":bframes=0";
        if (!rateControl.empty())
            params += ":" + rateControl;
        av_dict_set(&options, "x265-params", params.c_str(), 0);
    } else {
        av_dict_set(&options, "preset", kX264Preset, 0);
        const std::string& p = props.profileLevel;
        av_dict_set(&options, "profile", p == kProfileLevelH264BaselineAutoLevel ? "baseline" : (p == kProfileLevelH264MainAutoLevel ? "main" : "high"), 0);
        if (!rateControl.empty())
            av_dict_set(&options, "x264-params", rateControl.c_str(), 0);
    }
    // A planned key frame is an IDR picture, where playback and seeking can start.
    av_dict_set(&options, "forced-idr", "1", 0);
    int ret = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnsupportedOutputSettings, "The video encoder refused its settings");
    return encoder;
}

ErrorOr<void> VideoEncoder::encodeFrame(const SampleBuffer& sample)
{
    const AVFrame* source = sample.imageBuffer()->frame();
    FramePtr frame = TRY(m_converter.convert(source, m_width, m_height, m_format, m_color));
    int64_t pts = fromMediaTime(sample.presentationTimeStamp() - m_sessionStart, m_encoder->time_base);
    // Times that collide after rounding to the encoder's base move one tick on.
    if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts)
        pts = m_lastPts + 1;
    m_lastPts = pts;
    if (m_firstPts == AV_NOPTS_VALUE)
        m_firstPts = pts;
    MediaTime duration = sample.duration().isNumeric() && sample.duration() > MediaTime::zero() ? sample.duration() : m_interval;
    m_lastDuration = duration.isNumeric() ? std::max<int64_t>(1, fromMediaTime(duration, m_encoder->time_base)) : 0;
    frame->pts = pts;
    frame->pict_type = isPlannedKeyFrame(m_framesSent++) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    TRY(drain(frame.get()));
    if (!m_holding)
        return {};
    // The converter may hand back the caller's own picture; a held one must not
    // change under us should the caller reuse its buffer.
    int ret = av_frame_make_writable(frame.get());
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorOutOfMemory, "Cannot hold a picture");
    m_heldBytes += size_t(av_image_get_buffer_size(AVPixelFormat(frame->format), frame->width, frame->height, 1));
    m_heldPictures.push_back(std::move(frame));
    double heldSeconds = double(pts - m_firstPts) * av_q2d(m_encoder->time_base);
    if (heldSeconds > kRetryClipSeconds || m_heldBytes > kMaxHeldBytes)
        return release();
    return {};
}

ErrorOr<void> VideoEncoder::drain(AVFrame* frame)
{
    int ret = avcodec_send_frame(m_encoder.get(), frame);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "The video encoder failed");
    while (true) {
        ret = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return {};
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorUnknown, "The video encoder failed");
        if (m_holding) {
            PacketPtr held = makePacket();
            if (!held)
                return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
            av_packet_move_ref(held.get(), m_packet.get());
            m_heldPackets.push_back(std::move(held));
            continue;
        }
        TRY(m_file.writePacket(m_stream, m_packet.get(), m_encoder->time_base));
    }
}

ErrorOr<void> VideoEncoder::release()
{
    m_holding = false;
    m_heldPictures.clear();
    m_heldBytes = 0;
    TRY(m_file.streamReady(m_stream, m_encoder.get(), m_transform, m_hevc));
    auto packets = std::move(m_heldPackets);
    m_heldPackets.clear();
    for (auto& packet : packets)
        TRY(m_file.writePacket(m_stream, packet.get(), m_encoder->time_base));
    return {};
}

ErrorOr<std::vector<PacketPtr>> VideoEncoder::encodeHeld(AVCodecContext* encoder)
{
    std::vector<PacketPtr> packets;
    auto collect = [&]() -> ErrorOr<void> {
        while (true) {
            PacketPtr packet = makePacket();
            if (!packet)
                return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
            int ret = avcodec_receive_packet(encoder, packet.get());
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return {};
            if (ret < 0)
                return errorFromAV(ret, kMediaErrorUnknown, "The video encoder failed");
            packets.push_back(std::move(packet));
        }
    };
    for (size_t i = 0; i < m_heldPictures.size(); ++i) {
        AVFrame* picture = m_heldPictures[i].get();
        picture->pict_type = isPlannedKeyFrame(int64_t(i)) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        int ret = avcodec_send_frame(encoder, picture);
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorUnknown, "The video encoder failed");
        TRY(collect());
    }
    int ret = avcodec_send_frame(encoder, nullptr);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "The video encoder failed");
    TRY(collect());
    return packets;
}

namespace {

double bitsOf(const std::vector<PacketPtr>& packets)
{
    double bits = 0;
    for (const auto& packet : packets)
        bits += 8.0 * packet->size;
    return bits;
}

} // namespace

ErrorOr<void> VideoEncoder::settleShortClip()
{
    double seconds = double(m_lastPts - m_firstPts + m_lastDuration) * av_q2d(m_encoder->time_base);
    double budget = m_ceiling.budgetBits(seconds, int64_t(m_heldPictures.size()), m_encoder->extradata_size);
    double rate = m_ceiling.streamingRate();
    double bits = bitsOf(m_heldPackets);
    std::optional<RateCeiling::Attempt> before;
    // The best attempt so far: the fullest one under the budget, else the smallest.
    CodecContextPtr bestEncoder = std::move(m_encoder);
    std::vector<PacketPtr> bestPackets = std::move(m_heldPackets);
    double bestBits = bits;
    for (int attempt = 2; attempt <= kMaxAttempts && !RateCeiling::accepts(bestBits, budget); ++attempt) {
        if (m_shouldStop && m_shouldStop())
            return makeMediaError(kMediaErrorOperationCancelled, "The video encoder was stopped");
        bool bounded = attempt == kMaxAttempts;
        if (bounded && bestBits <= budget)
            break; // under the ceiling already; the bound would only take bits away
        if (bounded) {
            // Half a second of bits may be spent ahead of the rate (rateControlParameters).
            rate = budget / (seconds + 0.5);
        } else {
            double last = rate;
            rate = RateCeiling::correctedRate({ rate, bits }, before, budget);
            before = RateCeiling::Attempt { last, bits };
        }
        CodecContextPtr encoder = TRY(makeEncoder(rate, bounded ? RateBound::Strict : RateBound::Tracking));
        auto packets = TRY(encodeHeld(encoder.get()));
        bits = bitsOf(packets);
        bool fits = bits <= budget;
        bool bestFits = bestBits <= budget;
        if ((fits && (!bestFits || bits > bestBits)) || (!fits && !bestFits && bits < bestBits)) {
            bestEncoder = std::move(encoder);
            bestPackets = std::move(packets);
            bestBits = bits;
        }
    }
    m_encoder = std::move(bestEncoder);
    m_heldPackets = std::move(bestPackets);
    return release();
}

ErrorOr<void> VideoEncoder::finish()
{
    if (!m_encoder) {
        if (m_held.empty())
            return makeMediaError(kMediaErrorOperationNotAllowed, "No video frame was appended");
        TRY(open(AVRational { 0, 0 }, m_held.front()->imageBuffer()->frame()));
        auto first = std::move(m_held.front());
        m_held.clear();
        TRY(encodeFrame(*first));
    }
    TRY(drain(nullptr));
    if (m_holding)
        return settleShortClip();
    return {};
}

} // namespace tov::ff
