/*
 * Decodes one track on the output's stage thread and delivers its samples in time order. A
 * composition is read through its track's segments on a continuous timeline; a plain file goes
 * through a packet loop that feeds a decoder and drains it at the end. Video keeps each picture's
 * own time and changes at most its pixel format, while audio passes through a cutter that trims it
 * to the range and converts it. Each path ends quietly when a stop is requested or a delivery is
 * refused, and returns an error otherwise.
 */
#include "platform/media/AssetReaderTrackOutput.h"

#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/AudioCutter.h"
#include "platform/media/ffmpeg/FrameConverter.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/PictureBytes.h"
#include "platform/media/ffmpeg/PixelFormats.h"
#include "platform/media/ffmpeg/SegmentAudioSource.h"
#include "platform/media/ffmpeg/SegmentVideoSource.h"
#include "platform/media/ffmpeg/StreamDecoder.h"

namespace tov {

namespace {

// Decoded pictures waiting for the consumer: a few let decoding run ahead of
// encoding without holding much (a 1080p picture is 3 MB; at most
// ff::kPictureQueueBytes of them).
constexpr size_t kVideoCapacity = 4;
// Decoded audio buffers waiting: about half a second of 1024-frame buffers.
constexpr size_t kAudioCapacity = 24;

} // namespace

std::shared_ptr<AssetReaderTrackOutput> AssetReaderTrackOutput::create(std::shared_ptr<AssetTrack> track, std::optional<AudioOutputSettings> audioSettings,
    std::optional<PixelBufferAttributes> videoSettings)
{
    // Worked out before the track is moved away below. A null track is accepted here and gets the
    // audio capacity; validate() reports it later.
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

// The stage reads m_track and the settings, which are gone by the time the base destructor runs,
// so it has to be joined here.
AssetReaderTrackOutput::~AssetReaderTrackOutput() { stop(); }

ErrorOr<void> AssetReaderTrackOutput::validate(const std::shared_ptr<Asset>& asset) const
{
    // The track refers to its asset weakly: once that asset is gone, lock() gives null and the
    // comparison with the reader's asset fails.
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
    // A composition is read from segments, not from one file of its own. For a plain asset,
    // validate() has already ruled out other media types, so whatever is not video is audio.
    if (context.asset->isComposition())
        return runComposition(context);
    return m_track->mediaType == MediaType::Video ? runVideo(context) : runAudio(context);
}

ErrorOr<void> AssetReaderTrackOutput::runComposition(const StageContext& context)
{
    // Whichever ends first, the range or the track, ends the pictures.
    MediaTime end = MediaTime::minimum(context.timeRange.end(), m_track->timeRange.end());
    if (m_track->mediaType == MediaType::Video) {
        ff::SegmentVideoSource source(m_track->segments);
        ff::FrameConverter converter;
        double rate = m_track->nominalFrameRate > 0 ? m_track->nominalFrameRate : 30.0;
        const int32_t timescale = 90000;
        // At 30 pictures a second a step is 3000 ticks, at 29.97 it rounds to 3003. The lower
        // bound of 1 keeps the division below from dividing by zero at extreme rates.
        const MediaTime step = MediaTime::make(std::max<int64_t>(1, std::llround(timescale / rate)), timescale);
        // The first grid time at or after the range's start, with the grid counted from time 0. A
        // start of 0.05 s is 4500 ticks; with a step of 3000, (4500 + 2999) / 3000 gives k = 2, so
        // the first picture is at 6000 ticks.
        int64_t k = (context.timeRange.start.convertScale(timescale, MediaTimeRounding::TowardPositiveInfinity).value + step.value - 1) / step.value;
        for (;; ++k) {
            if (context.stop.stop_requested())
                return {};
            MediaTime time = MediaTime::make(k * step.value, timescale);
            if (time >= end)
                return {};
            const AVFrame* picture = TRY(source.pictureAt(time));
            // Empty time gives no sample, but k still advances, so later pictures keep their
            // places on the grid.
            if (!picture)
                continue;
            // Chosen again for each picture, because without a requested format it follows the
            // picture's own, and that may change from one segment to the next.
            AVPixelFormat format = m_videoSettings && m_videoSettings->pixelFormat ? ff::avPixelFormat(*m_videoSettings->pixelFormat)
                                                                                   : ff::avPixelFormat(ff::nearestPixelFormat(AVPixelFormat(picture->format)));
            // The conversion keeps the picture's size and colour description and changes the pixel
            // format alone.
            ff::ColorTarget keep { picture->color_primaries, picture->color_trc, ff::FrameConverter::effectiveMatrix(picture) };
            ff::FramePtr converted = picture->format == format ? ff::refFrame(picture) : TRY(converter.convert(picture, picture->width, picture->height, format, keep));
            if (!converted)
                return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
            if (!deliver(SampleBuffer::createForImage(PixelBuffer::wrap(converted.release()), time, step), context))
                return {};
        }
    }
    int sampleRate = 0;
    AVChannelLayout layout {};
    // The segments give a default rate and layout; the settings may then replace either one
    // without the other.
    auto found = ff::SegmentAudioSource::defaultFormat(m_track->segments, sampleRate, layout);
    if (found.isError()) {
        av_channel_layout_uninit(&layout);
        return found.releaseError();
    }
    if (m_audioSettings && m_audioSettings->sampleRate > 0)
        sampleRate = int(m_audioSettings->sampleRate);
    if (m_audioSettings && m_audioSettings->numberOfChannels > 0) {
        // The old layout is released before it is overwritten, since a custom layout can own
        // memory.
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, m_audioSettings->numberOfChannels);
    }
    ff::SegmentAudioSource source(m_track->segments, m_track->timeRange.end(), sampleRate, layout, context.timeRange);
    av_channel_layout_uninit(&layout);
    // An AAC frame's worth per buffer.
    constexpr int kFrames = 1024;
    std::vector<float> samples(size_t(kFrames) * size_t(source.channels()));
    while (!context.stop.stop_requested()) {
        // Taken before the read, so it is the index of this buffer's first frame and gives its
        // time: frame 1024 at 48000 Hz is about 21.3 ms.
        int64_t start = source.position();
        // Fewer than kFrames may come back, so the count delivered is got; 0 means the end.
        int got = TRY(source.read(samples.data(), kFrames));
        if (got == 0)
            return {};
        if (!deliver(SampleBuffer::createWithInterleavedFloat(samples.data(), got, source.channels(), sampleRate, MediaTime::make(start, sampleRate)), context))
            return {};
    }
    return {};
}

ErrorOr<void> AssetReaderTrackOutput::runVideo(const StageContext& context)
{
    auto file = TRY(ff::InputFile::open(context.asset->path(), context.asset->probedStreams()));
    int stream = m_track->streamIndex;
    auto decoder = TRY(ff::StreamDecoder::open(*file, stream, file->exportFrameThreads(stream)));
    if (context.timeRange.start > MediaTime::zero())
        (void)file->seekTo(context.timeRange.start, stream); // on failure reading starts at the top; early samples are dropped
    // One flag per stream of the file, so that packets of this track's stream are the ones asked
    // for.
    std::vector<bool> wanted(file->context()->nb_streams, false);
    wanted[size_t(stream)] = true;
    ff::FrameConverter converter;
    ff::PacketPtr packet = ff::makePacket();
    MediaTime end = context.timeRange.end();
    MediaTime lastTime, lastDuration;
    // The picture on screen at the range's start may begin before it: the latest one
    // before the start is held until the next one shows whether it is needed.
    ff::FramePtr before;
    MediaTime beforeTime;
    // Converts the picture if its format differs and delivers it. False means that the reader is
    // done and the caller must return; a failed conversion comes back as an error.
    auto send = [&](ff::FramePtr frame, MediaTime time) -> ErrorOr<bool> {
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
        return deliver(SampleBuffer::createForImage(std::move(buffer), time, duration), context);
    };
    bool draining = false;
    while (!context.stop.stop_requested()) {
        if (!draining) {
            bool got = TRY(file->readPacket(packet.get(), wanted));
            // At the end of the file a null packet tells the decoder to give out the pictures it
            // still holds. No packet may follow it, which is what draining ensures.
            TRY(decoder->sendPacket(got ? packet.get() : nullptr));
            av_packet_unref(packet.get());
            draining = !got;
        }
        // One packet may yield no picture or several, so the decoder is emptied before the next
        // packet goes in.
        while (auto frame = TRY(decoder->receiveFrame())) {
            MediaTime time = decoder->timeOf(frame.get());
            // A picture without a time follows the previous one by its duration.
            if (!time.isNumeric())
                time = lastTime.isNumeric() ? lastTime + (lastDuration.isNumeric() ? lastDuration : MediaTime::make(1, 30)) : MediaTime::zero();
            lastTime = time;
            lastDuration = decoder->durationOf(frame.get());
            // With a start of 1.00 s and pictures at 0.96 and 0.98, the second replaces the first,
            // so one picture at most is held.
            if (time < context.timeRange.start) {
                before = std::move(frame);
                beforeTime = time;
                continue;
            }
            // With a start of 1.00 s, a held picture at 0.98 is sent if the next is at 1.02, but
            // dropped if the next is at exactly 1.00. It keeps its own time of 0.98. This comes
            // before the end check, so a range lying wholly within one picture still delivers it.
            if (before && time > context.timeRange.start && !TRY(send(std::move(before), beforeTime)))
                return {};
            before.reset();
            if (time >= end || !TRY(send(std::move(frame), time)))
                return {};
        }
        if (draining) {
            // A range that starts during the last picture still shows it.
            if (before)
                (void)TRY(send(std::move(before), beforeTime));
            return {};
        }
    }
    return {};
}

// Decodes as runVideo does, but leaves the choice of samples to the cutter, which works on single
// audio frames and not on whole decoded buffers.
ErrorOr<void> AssetReaderTrackOutput::runAudio(const StageContext& context)
{
    auto file = TRY(ff::InputFile::open(context.asset->path(), context.asset->probedStreams()));
    int stream = m_track->streamIndex;
    auto decoder = TRY(ff::StreamDecoder::open(*file, stream));
    if (context.timeRange.start > MediaTime::zero())
        (void)file->seekTo(context.timeRange.start, stream); // on failure reading starts at the top; early samples are dropped
    std::vector<bool> wanted(file->context()->nb_streams, false);
    wanted[size_t(stream)] = true;

    const AVCodecParameters* par = file->stream(stream)->codecpar;
    ff::AudioFormat format;
    format.sampleRate = m_audioSettings && m_audioSettings->sampleRate > 0 ? int(m_audioSettings->sampleRate) : par->sample_rate;
    if (m_audioSettings && m_audioSettings->numberOfChannels > 0)
        av_channel_layout_default(&format.layout, m_audioSettings->numberOfChannels);
    else
        av_channel_layout_copy(&format.layout, &par->ch_layout);
    // Without settings, or with float at a depth other than 16, the samples are 32-bit float.
    bool isInt16 = m_audioSettings && (!m_audioSettings->linearPCMIsFloat || m_audioSettings->linearPCMBitDepth == 16);
    format.sampleFormat = isInt16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
    // Encoders pad the last packet; the track's own duration says where it really ends.
    ff::AudioCutter cutter(m_track->timeRange.duration > MediaTime::zero() ? context.timeRange.intersection(m_track->timeRange) : context.timeRange, format);
    // This releases the layout alone; send still reads format.sampleRate.
    av_channel_layout_uninit(&format.layout);

    auto send = [&](ff::FramePtr chunk) {
        // Read before release() gives the chunk away. It counts frames at the output rate, so
        // 24000 at 48000 Hz is 0.5 s.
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
            // A decoded frame may give no chunk, and then there is nothing to send yet.
            if (chunk && !send(std::move(chunk)))
                return {};
            if (cutter.pastEnd())
                break;
        }
        // Passing the range's end stops the reading without going through the rest of the file.
        // Both ways out flush the cutter, so that what it still holds is delivered.
        if (draining || cutter.pastEnd()) {
            if (auto tail = TRY(cutter.flush()))
                send(std::move(tail));
            return {};
        }
    }
    return {};
}

} // namespace tov
