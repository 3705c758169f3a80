#include "platform/media/AssetReaderVideoCompositionOutput.h"

#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/Compositor.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/PictureBytes.h"
#include "platform/media/ffmpeg/PixelFormats.h"
#include "platform/media/ffmpeg/SegmentVideoSource.h"
#include "platform/media/ffmpeg/StreamDecoder.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

namespace tov {

namespace {

// Rendered pictures waiting for the consumer: as for track outputs, a few
// let decoding and compositing run ahead of encoding without holding much (and
// at most ff::kPictureQueueBytes of them). On two cores or fewer, where every
// stage waits for a core anyway, two are as fast.
size_t capacity() { return ff::usableCores() > 2 ? 4 : 2; }

struct TrackFrames {
    std::unique_ptr<ff::StreamDecoder> decoder;
    std::deque<std::pair<MediaTime, ff::FramePtr>> frames;
    bool ended { false };
};

} // namespace

std::shared_ptr<AssetReaderVideoCompositionOutput> AssetReaderVideoCompositionOutput::create(std::vector<std::shared_ptr<AssetTrack>> tracks,
    std::optional<PixelBufferAttributes> settings)
{
    auto output = std::shared_ptr<AssetReaderVideoCompositionOutput>(new AssetReaderVideoCompositionOutput(std::move(tracks)));
    output->m_settings = std::move(settings);
    return output;
}

AssetReaderVideoCompositionOutput::AssetReaderVideoCompositionOutput(std::vector<std::shared_ptr<AssetTrack>> tracks)
    : AssetReaderOutput(capacity())
    , m_tracks(std::move(tracks))
{
}

AssetReaderVideoCompositionOutput::~AssetReaderVideoCompositionOutput() { stop(); }

ErrorOr<void> AssetReaderVideoCompositionOutput::validate(const std::shared_ptr<Asset>& asset) const
{
    if (m_tracks.empty())
        return makeMediaError(kMediaErrorOperationNotAllowed, "A video composition output needs video tracks");
    for (const auto& track : m_tracks) {
        if (!track || track->mediaType != MediaType::Video || track->asset.lock() != asset)
            return makeMediaError(kMediaErrorOperationNotAllowed, "The video composition output's tracks must be video tracks of the reader's asset");
    }
    return {};
}

ErrorOr<void> AssetReaderVideoCompositionOutput::run(const StageContext& context)
{
    if (!videoComposition)
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The video composition output has no video composition");
    const VideoComposition composition = *videoComposition;
    TRY(composition.validate());

    // The picture each track shows at a time (asked in increasing order), from the
    // asset's file or, for a composition, from its tracks' segments.
    std::function<ErrorOr<const AVFrame*>(int32_t, MediaTime)> pictureAt;
    MediaTime tracksEnd = MediaTime::zero();
    int deepest = 8;
    for (const auto& track : m_tracks)
        tracksEnd = MediaTime::maximum(tracksEnd, track->timeRange.end());

    std::map<int32_t, std::unique_ptr<ff::SegmentVideoSource>> sources;
    std::unique_ptr<ff::InputFile> file;
    std::map<int32_t, TrackFrames> tracks;
    std::map<int, int32_t> trackOfStream;
    std::vector<bool> wanted;
    ff::PacketPtr packet = ff::makePacket();
    bool fileEnded = false;
    // Reads and decodes one packet (or drains at the end of the file).
    auto pump = [&]() -> ErrorOr<void> {
        if (fileEnded)
            return {};
        bool got = TRY(file->readPacket(packet.get(), wanted));
        if (!got) {
            fileEnded = true;
            for (auto& [id, state] : tracks) {
                TRY(state.decoder->sendPacket(nullptr));
                while (auto frame = TRY(state.decoder->receiveFrame()))
                    state.frames.emplace_back(state.decoder->timeOf(frame.get()), std::move(frame));
                state.ended = true;
            }
            return {};
        }
        TrackFrames& state = tracks[trackOfStream[packet->stream_index]];
        TRY(state.decoder->sendPacket(packet.get()));
        av_packet_unref(packet.get());
        while (auto frame = TRY(state.decoder->receiveFrame()))
            state.frames.emplace_back(state.decoder->timeOf(frame.get()), std::move(frame));
        return {};
    };

    if (context.asset->isComposition()) {
        for (const auto& track : m_tracks) {
            sources[track->trackID] = std::make_unique<ff::SegmentVideoSource>(track->segments);
            deepest = std::max(deepest, ff::SegmentVideoSource::deepestBitDepth(track->segments));
        }
        pictureAt = [&](int32_t trackID, MediaTime time) -> ErrorOr<const AVFrame*> {
            auto it = sources.find(trackID);
            if (it == sources.end())
                return nullptr;
            return it->second->pictureAt(time);
        };
    } else {
        file = TRY(ff::InputFile::open(context.asset->path(), context.asset->probedStreams()));
        wanted.assign(file->context()->nb_streams, false);
        for (const auto& track : m_tracks) {
            TrackFrames state;
            state.decoder = TRY(ff::StreamDecoder::open(*file, track->streamIndex, file->exportFrameThreads(track->streamIndex)));
            deepest = std::max(deepest, ff::bitDepth(state.decoder->context()->pix_fmt));
            tracks.emplace(track->trackID, std::move(state));
            trackOfStream[track->streamIndex] = track->trackID;
            wanted[size_t(track->streamIndex)] = true;
        }
        if (context.timeRange.start > MediaTime::zero())
            (void)file->seekTo(context.timeRange.start, m_tracks.front()->streamIndex); // on failure reading starts at the top; early samples are dropped
        pictureAt = [&](int32_t trackID, MediaTime time) -> ErrorOr<const AVFrame*> {
            auto it = tracks.find(trackID);
            if (it == tracks.end())
                return nullptr;
            TrackFrames& state = it->second;
            // The latest frame at time is known once a later one (or the end) is there.
            while (!state.ended && (state.frames.empty() || state.frames.back().first <= time))
                TRY(pump());
            while (state.frames.size() > 1 && state.frames[1].first <= time)
                state.frames.pop_front();
            if (state.frames.empty())
                return nullptr;
            return static_cast<const AVFrame*>(state.frames.front().second.get());
        };
    }
    MediaTime end = MediaTime::minimum(context.timeRange.end(), tracksEnd);

    AVPixelFormat canvasFormat = deepest > 8 ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
    // Fractional render sizes are rounded to whole pixels.
    int width = int(std::lround(composition.renderSize.width)), height = int(std::lround(composition.renderSize.height));
    // Sized pictures use slice threads: while this thread scales, no packet goes to
    // the decoder's frame threads.
    ff::Compositor compositor(width, height, canvasFormat, ff::scalerThreads());
    ff::FrameConverter outputConverter;
    // The animation tool draws on BGRA: one converter each way, each with its own pool.
    ff::FrameConverter toolInput;
    ff::FrameConverter toolOutput;
    AVPixelFormat outputFormat = m_settings && m_settings->pixelFormat ? ff::avPixelFormat(*m_settings->pixelFormat) : canvasFormat;

    const MediaTime step = composition.frameDuration;
    // The frames count from the range's start, not from time 0: the first one shows
    // what is on screen at the start itself (a start between two grid times would
    // otherwise open on a later picture and leave the file's first moment empty).
    const MediaTime first = MediaTime::maximum(context.timeRange.start, MediaTime::zero());
    for (int64_t k = 0;; ++k) {
        if (context.stop.stop_requested())
            return {};
        MediaTime time = first + MediaTime::make(k * step.value, step.timescale);
        if (time >= end)
            return {};
        // The last frame lasts only to the end, so the output lasts what was asked.
        MediaTime duration = MediaTime::minimum(step, end - time);
        const VideoCompositionInstruction* instruction = composition.instructionAtTime(time);
        std::vector<ff::Compositor::Layer> layers;
        if (instruction) {
            for (const auto& layer : instruction->layerInstructions) {
                const AVFrame* picture = TRY(pictureAt(layer.trackID, time));
                if (!picture)
                    continue;
                layers.push_back({ picture, layer.transformAtTime(time), layer.opacityAtTime(time), layer.cropRectangleAtTime(time) });
            }
        }
        ff::FramePtr picture = TRY(compositor.render(layers));
        if (composition.animationTool) {
            ff::ColorTarget keep { picture->color_primaries, picture->color_trc, ff::FrameConverter::effectiveMatrix(picture.get()) };
            ff::FramePtr drawn = TRY(toolInput.convert(picture.get(), width, height, AV_PIX_FMT_BGRA, keep));
            if (int status = av_frame_make_writable(drawn.get()); status < 0)
                return ff::errorFromAV(status, kMediaErrorUnknown, "The frame for the animation tool could not be made writable");
            composition.animationTool->drawFrame(drawn->data[0], width, height, drawn->linesize[0], time);
            picture = TRY(toolOutput.convert(drawn.get(), width, height, canvasFormat, keep));
        }
        if (outputFormat != canvasFormat) {
            ff::ColorTarget keep { picture->color_primaries, picture->color_trc, ff::FrameConverter::effectiveMatrix(picture.get()) };
            picture = TRY(outputConverter.convert(picture.get(), width, height, outputFormat, keep));
        }
        if (!deliver(SampleBuffer::createForImage(PixelBuffer::wrap(picture.release()), time, duration), context))
            return {};
    }
}

} // namespace tov
