#include "platform/media/AssetReaderTrackOutput.h"

#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/AudioCutter.h"
#include "platform/media/ffmpeg/FrameConverter.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/PixelFormats.h"
#include "platform/media/ffmpeg/StreamDecoder.h"

namespace tov {

namespace {

// Decoded pictures waiting for the consumer: a few let decoding run ahead of
// encoding without holding much (a 1080p picture is 3 MB).
constexpr size_t kVideoCapacity = 4;
// Decoded audio buffers waiting: about half a second of 1024-frame buffers.
constexpr size_t kAudioCapacity = 24;

} // namespace

std::shared_ptr<AssetReaderTrackOutput> AssetReaderTrackOutput::create(std::shared_ptr<AssetTrack> track, std::optional<AudioOutputSettings> audioSettings,
    std::optional<PixelBufferAttributes> videoSettings)
{
    size_t capacity = track && track->mediaType == MediaType::Video ? kVideoCapacity : kAudioCapacity;
    auto output = std::shared_ptr<AssetReaderTrackOutput>(new AssetReaderTrackOutput(std::move(track), capacity));
    output->m_audioSettings = std::move(audioSettings);
    output->m_videoSettings = std::move(videoSettings);
    return output;
}

AssetReaderTrackOutput::AssetReaderTrackOutput(std::shared_ptr<AssetTrack> track, size_t capacity)
    : AssetReaderOutput(capacity)
    , m_track(std::move(track))
{
}

AssetReaderTrackOutput::~AssetReaderTrackOutput() { stop(); }

ErrorOr<void> AssetReaderTrackOutput::validate(const std::shared_ptr<Asset>& asset) const
{
    if (!m_track || m_track->asset.lock() != asset)
        return makeMediaError(kMediaErrorOperationNotAllowed, "The track does not belong to the reader's asset");
    if (m_track->mediaType == MediaType::Other)
        return makeMediaError(kMediaErrorOperationNotAllowed, "Only audio and video tracks can be read");
    if (m_audioSettings && m_audioSettings->formatID != kAudioFormatLinearPCM)
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Reader outputs deliver linear PCM only");
    return {};
}

ErrorOr<void> AssetReaderTrackOutput::run(const StageContext& context)
{
    return m_track->mediaType == MediaType::Video ? runVideo(context) : runAudio(context);
}

ErrorOr<void> AssetReaderTrackOutput::runVideo(const StageContext& context)
{
    auto file = TRY(ff::InputFile::open(context.asset->path()));
    int stream = m_track->streamIndex;
    auto decoder = TRY(ff::StreamDecoder::open(*file, stream));
    if (context.timeRange.start > MediaTime::zero())
        TRY(file->seekTo(context.timeRange.start, stream));
    std::vector<bool> wanted(file->context()->nb_streams, false);
    wanted[size_t(stream)] = true;
    ff::FrameConverter converter;
    ff::PacketPtr packet = ff::makePacket();
    MediaTime end = context.timeRange.end();
    bool draining = false;
    while (!context.stop.stop_requested()) {
        if (!draining) {
            bool got = TRY(file->readPacket(packet.get(), wanted));
            TRY(decoder->sendPacket(got ? packet.get() : nullptr));
            av_packet_unref(packet.get());
            draining = !got;
        }
        while (auto frame = TRY(decoder->receiveFrame())) {
            MediaTime time = decoder->timeOf(frame.get());
            if (time >= end)
                return {};
            if (time < context.timeRange.start)
                continue;
            AVPixelFormat format = m_videoSettings && m_videoSettings->pixelFormat ? ff::avPixelFormat(*m_videoSettings->pixelFormat)
                                                                                   : ff::avPixelFormat(ff::nearestPixelFormat(AVPixelFormat(frame->format)));
            ff::FramePtr picture;
            if (frame->format == format) {
                picture = std::move(frame);
            } else {
                ff::ColorTarget keep { frame->color_primaries, frame->color_trc, ff::FrameConverter::effectiveMatrix(frame.get()) };
                picture = TRY(converter.convert(frame.get(), frame->width, frame->height, format, keep));
            }
            MediaTime duration = decoder->durationOf(picture.get());
            auto buffer = PixelBuffer::wrap(picture.release());
            if (!deliver(SampleBuffer::createForImage(std::move(buffer), time, duration), context))
                return {};
        }
        if (draining)
            return {};
    }
    return {};
}

ErrorOr<void> AssetReaderTrackOutput::runAudio(const StageContext& context)
{
    auto file = TRY(ff::InputFile::open(context.asset->path()));
    int stream = m_track->streamIndex;
    auto decoder = TRY(ff::StreamDecoder::open(*file, stream));
    if (context.timeRange.start > MediaTime::zero())
        TRY(file->seekTo(context.timeRange.start, stream));
    std::vector<bool> wanted(file->context()->nb_streams, false);
    wanted[size_t(stream)] = true;

    const AVCodecParameters* par = file->stream(stream)->codecpar;
    ff::AudioFormat format;
    format.sampleRate = m_audioSettings && m_audioSettings->sampleRate > 0 ? int(m_audioSettings->sampleRate) : par->sample_rate;
    if (m_audioSettings && m_audioSettings->numberOfChannels > 0)
        av_channel_layout_default(&format.layout, m_audioSettings->numberOfChannels);
    else
        av_channel_layout_copy(&format.layout, &par->ch_layout);
    bool isInt16 = m_audioSettings && (!m_audioSettings->linearPCMIsFloat || m_audioSettings->linearPCMBitDepth == 16);
    format.sampleFormat = isInt16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
    // Encoders pad the last packet; the track's own duration says where it really ends.
    ff::AudioCutter cutter(m_track->timeRange.duration > MediaTime::zero() ? context.timeRange.intersection(m_track->timeRange) : context.timeRange, format);
    av_channel_layout_uninit(&format.layout);

    auto send = [&](ff::FramePtr chunk) {
        int64_t index = chunk->pts;
        return deliver(SampleBuffer::createForAudio(chunk.release(), MediaTime::make(index, format.sampleRate)), context);
    };
    ff::PacketPtr packet = ff::makePacket();
    bool draining = false;
    while (!context.stop.stop_requested()) {
        if (!draining) {
            bool got = TRY(file->readPacket(packet.get(), wanted));
            TRY(decoder->sendPacket(got ? packet.get() : nullptr));
            av_packet_unref(packet.get());
            draining = !got;
        }
        while (auto frame = TRY(decoder->receiveFrame())) {
            auto chunk = TRY(cutter.push(frame.get(), decoder->timeOf(frame.get())));
            if (chunk && !send(std::move(chunk)))
                return {};
            if (cutter.pastEnd())
                break;
        }
        if (draining || cutter.pastEnd()) {
            if (auto tail = TRY(cutter.flush()))
                send(std::move(tail));
            return {};
        }
    }
    return {};
}

} // namespace tov
