#include "platform/media/ffmpeg/PlaybackDecoder.h"

#include "platform/foundation/Log.h"
#include "platform/media/AssetReader.h"
#include "platform/media/AssetReaderAudioMixOutput.h"
#include "platform/media/AssetReaderVideoCompositionOutput.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/ffmpeg/FrameSeeker.h"
#include "platform/media/ffmpeg/ImageMaker.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/StreamDecoder.h"

#include <cmath>
#include <limits>

namespace tov::ff {

namespace {

// Pictures decoded ahead of the clock: four cover a hiccup of the decoder of about
// 130 ms at 30 fps, while a 1080p picture takes 8 MB as BGRA.
constexpr size_t kFrameQueueCapacity = 4;
// Compressed packets waiting to be decoded, all streams together: far more than any
// interleaving distance of real files, little memory compared with the pictures.
constexpr size_t kPacketBytesLimit = 16 * 1024 * 1024;
// Two frame threads decode 1080p far faster than real time; each further one only
// holds more pictures (four cost about 20 MB more in bench/playback at 1080p).
constexpr unsigned kVideoFrameThreads = 2;
// Sound is decoded while the stream is less than half full, so writes never wait long.
constexpr double kAudioFillFraction = 0.5;

struct PacketList {
    std::deque<PacketPtr> packets;
    bool draining { false };
    bool ended { false };
};

} // namespace

PlaybackDecoder::PlaybackDecoder(Config config)
    : m_config(std::move(config))
{
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

PlaybackDecoder::~PlaybackDecoder()
{
    m_thread.request_stop();
    {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void PlaybackDecoder::seek(double seconds, double before, double after, uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    m_seek = SeekRequest { seconds, before, after, generation };
    m_generation = generation;
    m_frames.clear();
    m_videoEnded = false;
    m_changed.notify_all();
    if (m_config.audio)
        m_config.audio->flush(generation);
}

std::optional<PlaybackDecoder::Frame> PlaybackDecoder::front() const
{
    std::lock_guard lock(m_mutex);
    if (m_frames.empty())
        return std::nullopt;
    return m_frames.front();
}

void PlaybackDecoder::popFront()
{
    std::lock_guard lock(m_mutex);
    if (!m_frames.empty())
        m_frames.pop_front();
    m_changed.notify_all();
}

size_t PlaybackDecoder::queuedFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames.size();
}

bool PlaybackDecoder::videoEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_videoEnded && m_frames.empty();
}

std::optional<Error> PlaybackDecoder::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void PlaybackDecoder::run(std::stop_token stop)
{
    auto result = decodeLoop(stop);
    if (result.isError() && !stop.stop_requested()) {
        logLine("Player: decoding stopped: " + result.error().toString());
        std::lock_guard lock(m_mutex);
        m_failure = result.releaseError();
        m_videoEnded = true;
    }
    if (m_config.audio)
        m_config.audio->markEndOfStream();
    if (m_config.wake)
        m_config.wake();
}

ErrorOr<void> PlaybackDecoder::compositionLoop(std::stop_token stop)
{
    const std::shared_ptr<Asset>& asset = m_config.composition;
    auto withMedia = [&](MediaType type) {
        auto tracks = asset->tracksWithMediaType(type);
        std::erase_if(tracks, [](const auto& track) { return !track->hasMedia(); });
        return tracks;
    };
    auto videoTracks = m_config.videoStream >= 0 ? withMedia(MediaType::Video) : std::vector<std::shared_ptr<AssetTrack>> {};
    auto audioTracks = m_config.audioStream >= 0 && m_config.audio ? withMedia(MediaType::Audio) : std::vector<std::shared_ptr<AssetTrack>> {};
    VideoComposition video = m_config.videoComposition.value_or(VideoComposition::videoCompositionWithPropertiesOfAsset(asset));
    const int outRate = m_config.audio ? m_config.audio->sampleRate() : AudioOutput::kSampleRate;
    const int audioCapacity = outRate;

    ImageMaker maker;
    uint64_t generation = 0;
    std::shared_ptr<AssetReader> reader;
    std::shared_ptr<AssetReaderOutput> pictures, sound;
    bool picturesEnded = true, soundEnded = true;
    // Each seek starts a new reader at the target; the compositor's first picture is
    // the first on its frame grid at or after it.
    auto open = [&](double seconds) -> ErrorOr<void> {
        if (reader)
            reader->cancelReading();
        reader = TRY(AssetReader::create(asset));
        reader->timeRange = TimeRange::make(MediaTime::makeWithSeconds(std::max(0.0, seconds), 90000), MediaTime::positiveInfinity());
        pictures.reset();
        sound.reset();
        if (!videoTracks.empty()) {
            PixelBufferAttributes attributes;
            auto output = AssetReaderVideoCompositionOutput::create(videoTracks, attributes);
            output->videoComposition = video;
            pictures = output;
            reader->addOutput(output);
        }
        if (!audioTracks.empty()) {
            AudioOutputSettings settings;
            settings.formatID = kAudioFormatLinearPCM;
            settings.sampleRate = outRate;
            settings.numberOfChannels = 2;
            auto output = AssetReaderAudioMixOutput::create(audioTracks, settings);
            output->audioMix = m_config.audioMix;
            sound = output;
            reader->addOutput(output);
        }
        picturesEnded = !pictures;
        soundEnded = !sound;
        if (!reader->startReading())
            return reader->error().value_or(makeMediaError(kMediaErrorUnknown, "The composition cannot be read"));
        return {};
    };
    auto endPictures = [&] {
        picturesEnded = true;
        {
            std::lock_guard lock(m_mutex);
            m_videoEnded = true;
        }
        if (m_config.wake)
            m_config.wake();
    };
    auto pushFrame = [&](Frame frame) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, stop, [&] { return m_frames.size() < kFrameQueueCapacity || m_seek.has_value(); });
        if (stop.stop_requested() || m_seek || frame.generation != m_generation)
            return;
        m_frames.push_back(std::move(frame));
    };

    while (!stop.stop_requested()) {
        std::optional<SeekRequest> request;
        {
            std::lock_guard lock(m_mutex);
            request = std::exchange(m_seek, std::nullopt);
        }
        if (request) {
            generation = request->generation;
            TRY(open(request->seconds));
        }
        bool progressed = false;
        if (!picturesEnded && queuedFrames() < kFrameQueueCapacity) {
            auto sample = TRY(pictures->copyNextSampleBuffer());
            if (!sample) {
                endPictures();
            } else {
                const AVFrame* frame = sample->imageBuffer()->frame();
                auto image = TRY(maker.makeImage(frame, frame->width, frame->height));
                pushFrame(Frame { image, sample->presentationTimeStamp().seconds(), sample->duration().seconds(), generation });
                if (m_config.wake)
                    m_config.wake();
            }
            progressed = true;
        }
        if (!soundEnded && m_config.audio->bufferedFrames() < int(audioCapacity * kAudioFillFraction)) {
            auto sample = TRY(sound->copyNextSampleBuffer());
            if (!sample) {
                soundEnded = true;
                m_config.audio->markEndOfStream();
            } else {
                m_config.audio->write(reinterpret_cast<const float*>(sample->audioData()), int(sample->numSamples()), sample->presentationTimeStamp().seconds(), stop);
            }
            if (m_config.wake)
                m_config.wake();
            progressed = true;
        }
        if (!progressed) {
            // Nothing to do until the player takes a picture or some sound, or asks for a seek.
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, stop, std::chrono::milliseconds(picturesEnded && soundEnded ? 50 : 5), [&] { return m_seek.has_value(); });
        }
    }
    if (reader)
        reader->cancelReading();
    return {};
}

ErrorOr<void> PlaybackDecoder::decodeLoop(std::stop_token stop)
{
    if (m_config.composition)
        return compositionLoop(stop);
    auto file = TRY(InputFile::open(m_config.path));
    std::unique_ptr<StreamDecoder> video, audio;
    if (m_config.videoStream >= 0)
        video = TRY(StreamDecoder::open(*file, m_config.videoStream, kVideoFrameThreads));
    if (m_config.audioStream >= 0 && m_config.audio)
        audio = TRY(StreamDecoder::open(*file, m_config.audioStream));
    std::vector<bool> wanted(file->context()->nb_streams, false);
    if (video)
        wanted[size_t(m_config.videoStream)] = true;
    if (audio)
        wanted[size_t(m_config.audioStream)] = true;

    ImageMaker maker;
    SwrPtr resampler;
    const int outRate = m_config.audio ? m_config.audio->sampleRate() : AudioOutput::kSampleRate;
    const int audioCapacity = outRate; // the stream's size, see AudioOutput
    PacketList videoPackets, audioPackets;
    size_t packetBytes = 0;
    bool demuxEnded = false;
    uint64_t generation = 0;
    // Exact seeks hold back the latest picture at or before the target until a
    // later one shows that it is the one on screen at the target.
    double skipVideoBefore = -std::numeric_limits<double>::infinity();
    double skipAudioBefore = -std::numeric_limits<double>::infinity();
    struct Held {
        FramePtr frame;
        double time;
        double duration;
    };
    std::optional<Held> held;
    double nextAudioTime = std::numeric_limits<double>::quiet_NaN();
    {
        std::lock_guard lock(m_mutex);
        generation = m_generation;
        // The stream takes sound of this generation from now on (seek flushes it to
        // each later one under the same lock).
        if (m_config.audio)
            m_config.audio->flush(generation);
    }
    PacketPtr packet = makePacket();
    std::vector<float> converted;

    auto pushFrame = [&](Frame frame) -> bool {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, stop, [&] { return m_frames.size() < kFrameQueueCapacity || m_seek.has_value(); });
        if (stop.stop_requested() || m_seek || frame.generation != m_generation)
            return false;
        m_frames.push_back(std::move(frame));
        return true;
    };
    auto resetForSeek = [&](const SeekRequest& request) -> ErrorOr<void> {
        generation = request.generation;
        double target = std::max(0.0, request.seconds);
        double landing = target;
        bool exact = request.before == 0 && request.after == 0;
        int seekStream = video ? m_config.videoStream : m_config.audioStream;
        if (!exact && video) {
            auto key = nearestKeyFrame(file->stream(m_config.videoStream), MediaTime::makeWithSeconds(target, 90000),
                MediaTime::makeWithSeconds(request.before, 90000), MediaTime::makeWithSeconds(request.after, 90000));
            if (key)
                landing = key->seconds();
            else
                exact = true;
        }
        if (file->seekTo(MediaTime::makeWithSeconds(landing, 90000), seekStream).isError())
            TRY(file->seekTo(MediaTime::zero(), seekStream));
        if (video)
            avcodec_flush_buffers(video->context());
        if (audio)
            avcodec_flush_buffers(audio->context());
        videoPackets = {};
        audioPackets = {};
        packetBytes = 0;
        demuxEnded = false;
        held.reset();
        // A tolerant seek shows the key frame it lands on; both kinds play sound from the landing.
        skipVideoBefore = exact ? landing : -std::numeric_limits<double>::infinity();
        skipAudioBefore = landing;
        nextAudioTime = std::numeric_limits<double>::quiet_NaN();
        return {};
    };

    while (!stop.stop_requested()) {
        std::optional<SeekRequest> request;
        {
            std::lock_guard lock(m_mutex);
            request = std::exchange(m_seek, std::nullopt);
        }
        if (request)
            TRY(resetForSeek(*request));
        bool progressed = false;

        // Video: decode while the picture queue has room.
        if (video && !videoPackets.ended && queuedFrames() < kFrameQueueCapacity) {
            auto frame = TRY(video->receiveFrame());
            if (frame) {
                double time = video->timeOf(frame.get()).seconds();
                MediaTime length = video->durationOf(frame.get());
                double duration = length.isNumeric() ? length.seconds() : 0;
                if (std::isnan(time))
                    time = held ? held->time + held->duration : 0;
                bool keep = true;
                if (time <= skipVideoBefore + 1e-6) {
                    // At or before an exact target: remember it, show it only if it is the last one there.
                    held = Held { std::move(frame), time, duration };
                    keep = false;
                }
                if (keep) {
                    if (held) {
                        auto image = TRY(maker.makeImage(held->frame.get(), held->frame->width, held->frame->height, m_config.orientation));
                        pushFrame(Frame { image, held->time, held->duration, generation });
                        held.reset();
                    }
                    skipVideoBefore = -std::numeric_limits<double>::infinity();
                    auto image = TRY(maker.makeImage(frame.get(), frame->width, frame->height, m_config.orientation));
                    pushFrame(Frame { image, time, duration, generation });
                }
                if (m_config.wake)
                    m_config.wake();
                progressed = true;
            } else if (!videoPackets.packets.empty()) {
                TRY(video->sendPacket(videoPackets.packets.front().get()));
                packetBytes -= size_t(videoPackets.packets.front()->size);
                videoPackets.packets.pop_front();
                progressed = true;
            } else if (demuxEnded && !videoPackets.draining) {
                TRY(video->sendPacket(nullptr));
                videoPackets.draining = true;
                progressed = true;
            } else if (videoPackets.draining) {
                videoPackets.ended = true;
                if (held) {
                    auto image = TRY(maker.makeImage(held->frame.get(), held->frame->width, held->frame->height, m_config.orientation));
                    pushFrame(Frame { image, held->time, held->duration, generation });
                    held.reset();
                }
                {
                    std::lock_guard lock(m_mutex);
                    m_videoEnded = true;
                }
                if (m_config.wake)
                    m_config.wake();
                progressed = true;
            }
        }

        // Sound: decode while the audio stream is less than half full.
        if (audio && !audioPackets.ended && m_config.audio->bufferedFrames() < int(audioCapacity * kAudioFillFraction)) {
            auto frame = TRY(audio->receiveFrame());
            if (frame) {
                if (!resampler) {
                    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
                    SwrContext* raw = nullptr;
                    int ret = swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, outRate, &frame->ch_layout, AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
                    if (ret < 0 || swr_init(raw) < 0) {
                        swr_free(&raw);
                        return errorFromAV(ret < 0 ? ret : AVERROR(EINVAL), kMediaErrorDecodeFailed, "Cannot convert the sound for playback", m_config.path);
                    }
                    resampler.reset(raw);
                }
                double time = audio->timeOf(frame.get()).seconds();
                if (std::isnan(nextAudioTime) || (!std::isnan(time) && std::abs(time - nextAudioTime) > 0.1))
                    nextAudioTime = std::isnan(time) ? 0 : time;
                int capacity = swr_get_out_samples(resampler.get(), frame->nb_samples);
                converted.resize(size_t(std::max(capacity, 0)) * 2);
                auto* out = reinterpret_cast<uint8_t*>(converted.data());
                int got = swr_convert(resampler.get(), &out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                if (got < 0)
                    return errorFromAV(got, kMediaErrorDecodeFailed, "Cannot convert the sound for playback", m_config.path);
                int skip = 0;
                if (nextAudioTime < skipAudioBefore)
                    skip = std::min(got, int(std::ceil((skipAudioBefore - nextAudioTime) * outRate - 1e-6)));
                if (got > skip)
                    m_config.audio->write(converted.data() + size_t(skip) * 2, got - skip, nextAudioTime + double(skip) / outRate, stop, generation);
                nextAudioTime += double(got) / outRate;
                if (m_config.wake)
                    m_config.wake();
                progressed = true;
            } else if (!audioPackets.packets.empty()) {
                TRY(audio->sendPacket(audioPackets.packets.front().get()));
                packetBytes -= size_t(audioPackets.packets.front()->size);
                audioPackets.packets.pop_front();
                progressed = true;
            } else if (demuxEnded && !audioPackets.draining) {
                TRY(audio->sendPacket(nullptr));
                audioPackets.draining = true;
                progressed = true;
            } else if (audioPackets.draining) {
                audioPackets.ended = true;
                m_config.audio->markEndOfStream();
                if (m_config.wake)
                    m_config.wake();
                progressed = true;
            }
        }

        // Demuxing: read when a stream that wants more has no packets waiting.
        bool videoHungry = video && !videoPackets.ended && videoPackets.packets.empty() && queuedFrames() < kFrameQueueCapacity;
        bool audioHungry = audio && !audioPackets.ended && audioPackets.packets.empty();
        if (!demuxEnded && (videoHungry || audioHungry) && packetBytes < kPacketBytesLimit) {
            bool got = TRY(file->readPacket(packet.get(), wanted));
            if (!got) {
                demuxEnded = true;
            } else {
                PacketPtr kept = makePacket();
                av_packet_move_ref(kept.get(), packet.get());
                packetBytes += size_t(kept->size);
                (kept->stream_index == m_config.videoStream ? videoPackets : audioPackets).packets.push_back(std::move(kept));
            }
            progressed = true;
        }
        bool finished = (!video || videoPackets.ended) && (!audio || audioPackets.ended);
        if (!progressed || finished) {
            // Nothing to do until the player takes a picture or some sound, or asks for a seek.
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, stop, std::chrono::milliseconds(finished ? 50 : 5), [&] { return m_seek.has_value(); });
        }
    }
    return {};
}

} // namespace tov::ff
