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

// Pictures decoded ahead of the clock while playing: four cover a hiccup of the
// decoder of about 130 ms at 30 fps, while a 1080p picture takes 8 MB as BGRA. A
// paused player shows one picture and keeps one more ready: the pictures it would
// decode ahead are thrown away by the next seek, and a scrubbed player seeks at
// every frame.
constexpr size_t kFrameQueueCapacity = 4;
constexpr size_t kPausedFrameQueueCapacity = 1;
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

void PlaybackDecoder::setPlaying(bool playing)
{
    std::lock_guard lock(m_mutex);
    m_playing = playing;
    m_changed.notify_all();
}

size_t PlaybackDecoder::capacity() const { return m_playing ? kFrameQueueCapacity : kPausedFrameQueueCapacity; }

bool PlaybackDecoder::queueIsFull() const
{
    std::lock_guard lock(m_mutex);
    return m_frames.size() >= capacity();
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

// Decode thread only.
class PlaybackDecoder::CompositionRun {
public:
    CompositionRun(PlaybackDecoder& decoder, std::stop_token stop)
        : m_decoder(decoder)
        , m_config(decoder.m_config)
        , m_stop(std::move(stop))
        , m_videoTracks(m_config.videoStream >= 0 ? tracksWithMedia(MediaType::Video) : std::vector<std::shared_ptr<AssetTrack>> {})
        , m_audioTracks(m_config.audioStream >= 0 && m_config.audio ? tracksWithMedia(MediaType::Audio) : std::vector<std::shared_ptr<AssetTrack>> {})
        , m_video(m_config.videoComposition.value_or(VideoComposition::videoCompositionWithPropertiesOfAsset(m_config.composition)))
        , m_outRate(m_config.audio ? m_config.audio->sampleRate() : AudioOutput::kSampleRate)
    {
    }
    ~CompositionRun()
    {
        if (m_reader)
            m_reader->cancelReading();
    }

    ErrorOr<void> seek(const SeekRequest& request);
    // Each step does one piece of work if it can and says whether it did.
    ErrorOr<bool> stepPictures();
    ErrorOr<bool> stepSound();
    bool finished() const { return m_picturesEnded && m_soundEnded; }

private:
    std::vector<std::shared_ptr<AssetTrack>> tracksWithMedia(MediaType type) const
    {
        auto tracks = m_config.composition->tracksWithMediaType(type);
        std::erase_if(tracks, [](const auto& track) { return !track->hasMedia(); });
        return tracks;
    }
    ErrorOr<void> openAt(double seconds);
    void endPictures();
    void wake() const
    {
        if (m_config.wake)
            m_config.wake();
    }

    PlaybackDecoder& m_decoder;
    const Config& m_config;
    const std::stop_token m_stop;
    const std::vector<std::shared_ptr<AssetTrack>> m_videoTracks;
    const std::vector<std::shared_ptr<AssetTrack>> m_audioTracks;
    const VideoComposition m_video;
    const int m_outRate;

    ImageMaker m_maker;
    uint64_t m_generation { 0 };
    std::shared_ptr<AssetReader> m_reader;
    std::shared_ptr<AssetReaderOutput> m_pictures;
    std::shared_ptr<AssetReaderOutput> m_sound;
    bool m_picturesEnded { true };
    bool m_soundEnded { true };
};

ErrorOr<void> PlaybackDecoder::CompositionRun::seek(const SeekRequest& request)
{
    m_generation = request.generation;
    return openAt(request.seconds);
}

// Each seek starts a new reader at the target; the compositor's first picture is
// the first on its frame grid at or after it.
ErrorOr<void> PlaybackDecoder::CompositionRun::openAt(double seconds)
{
    if (m_reader)
        m_reader->cancelReading();
    m_reader = TRY(AssetReader::create(m_config.composition));
    m_reader->timeRange = TimeRange::make(MediaTime::makeWithSeconds(std::max(0.0, seconds), 90000), MediaTime::positiveInfinity());
    m_pictures.reset();
    m_sound.reset();
    if (!m_videoTracks.empty()) {
        PixelBufferAttributes attributes;
        auto output = AssetReaderVideoCompositionOutput::create(m_videoTracks, attributes);
        output->videoComposition = m_video;
        m_pictures = output;
        m_reader->addOutput(output);
        m_decoder.m_hasVideoDecoder = true;
    }
    if (!m_audioTracks.empty()) {
        AudioOutputSettings settings;
        settings.formatID = kAudioFormatLinearPCM;
        settings.sampleRate = m_outRate;
        settings.numberOfChannels = 2;
        auto output = AssetReaderAudioMixOutput::create(m_audioTracks, settings);
        output->audioMix = m_config.audioMix;
        m_sound = output;
        m_reader->addOutput(output);
    }
    m_picturesEnded = !m_pictures;
    m_soundEnded = !m_sound;
    if (!m_reader->startReading())
        return m_reader->error().value_or(makeMediaError(kMediaErrorUnknown, "The composition cannot be read"));
    return {};
}

void PlaybackDecoder::CompositionRun::endPictures()
{
    m_picturesEnded = true;
    {
        std::lock_guard lock(m_decoder.m_mutex);
        m_decoder.m_videoEnded = true;
    }
    wake();
}

// Pictures: compose the next one while the picture queue has room.
ErrorOr<bool> PlaybackDecoder::CompositionRun::stepPictures()
{
    if (m_picturesEnded || m_decoder.queueIsFull())
        return false;
    auto sample = TRY(m_pictures->copyNextSampleBuffer());
    if (!sample) {
        endPictures();
        return true;
    }
    const AVFrame* frame = sample->imageBuffer()->frame();
    auto image = TRY(m_maker.makeImage(frame, frame->width, frame->height));
    m_decoder.pushFrame(Frame { image, sample->presentationTimeStamp().seconds(), sample->duration().seconds(), m_generation }, m_stop);
    wake();
    return true;
}

// Sound: mix while the audio stream is less than half full.
ErrorOr<bool> PlaybackDecoder::CompositionRun::stepSound()
{
    // The stream holds about one second (see AudioOutput).
    const int audioCapacity = m_outRate;
    if (m_soundEnded || m_config.audio->bufferedFrames() >= int(audioCapacity * kAudioFillFraction))
        return false;
    auto sample = TRY(m_sound->copyNextSampleBuffer());
    if (!sample) {
        m_soundEnded = true;
        m_config.audio->markEndOfStream();
    } else {
        m_config.audio->write(reinterpret_cast<const float*>(sample->audioData()), int(sample->numSamples()), sample->presentationTimeStamp().seconds(), m_stop, m_generation);
    }
    wake();
    return true;
}

ErrorOr<void> PlaybackDecoder::compositionLoop(std::stop_token stop)
{
    CompositionRun run(*this, stop);
    while (!stop.stop_requested()) {
        if (auto request = takeSeek())
            TRY(run.seek(*request));
        bool pictures = TRY(run.stepPictures());
        bool sound = TRY(run.stepSound());
        if (!(pictures || sound))
            idle(stop, run.finished());
    }
    return {};
}

std::optional<PlaybackDecoder::SeekRequest> PlaybackDecoder::takeSeek()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_seek, std::nullopt);
}

void PlaybackDecoder::idle(std::stop_token stop, bool finished)
{
    // Nothing to do until the player takes a picture or some sound, or asks for a seek.
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, stop, std::chrono::milliseconds(finished ? 50 : 5), [&] { return m_seek.has_value(); });
}

bool PlaybackDecoder::pushFrame(Frame frame, std::stop_token stop)
{
    ++m_decodedPictures;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, stop, [&] { return m_frames.size() < capacity() || m_seek.has_value(); });
    if (stop.stop_requested() || m_seek || frame.generation != m_generation)
        return false;
    m_frames.push_back(std::move(frame));
    lock.unlock();
    // At once: the next picture may wait in here until the player has taken this one.
    if (m_config.wake)
        m_config.wake();
    return true;
}

// Decode thread only.
class PlaybackDecoder::Run {
public:
    Run(PlaybackDecoder& decoder, std::stop_token stop)
        : m_decoder(decoder)
        , m_config(decoder.m_config)
        , m_stop(std::move(stop))
        , m_outRate(m_config.audio ? m_config.audio->sampleRate() : AudioOutput::kSampleRate)
    {
    }

    ErrorOr<void> open();
    ErrorOr<void> seek(const SeekRequest& request);
    // Each step does one piece of work if it can and says whether it did.
    ErrorOr<bool> stepVideo();
    ErrorOr<bool> stepAudio();
    ErrorOr<bool> stepDemux();
    bool finished() const { return (!m_video || m_videoPackets.ended) && (!m_audio || m_audioPackets.ended); }

private:
    static constexpr double kNoSkip = -std::numeric_limits<double>::infinity();

    struct Held {
        FramePtr frame;
        double time;
        double duration;
    };

    ErrorOr<void> showPicture(const AVFrame& picture, double time, double duration);
    ErrorOr<void> showHeld();
    ErrorOr<bool> feedDecoder(StreamDecoder& decoder, PacketList& packets);
    ErrorOr<void> playSound(AVFrame& frame);
    void wake() const
    {
        if (m_config.wake)
            m_config.wake();
    }

    PlaybackDecoder& m_decoder;
    const Config& m_config;
    const std::stop_token m_stop;
    const int m_outRate;

    std::unique_ptr<InputFile> m_file;
    std::unique_ptr<StreamDecoder> m_video;
    std::unique_ptr<StreamDecoder> m_audio;
    std::vector<bool> m_wanted;
    ImageMaker m_maker;
    SwrPtr m_resampler;
    PacketPtr m_packet { makePacket() };
    std::vector<float> m_converted;

    PacketList m_videoPackets;
    PacketList m_audioPackets;
    size_t m_packetBytes { 0 };
    bool m_demuxEnded { false };
    uint64_t m_generation { 0 };
    // Exact seeks hold back the latest picture at or before the target until a
    // later one shows that it is the one on screen at the target.
    double m_skipVideoBefore { kNoSkip };
    double m_skipAudioBefore { kNoSkip };
    std::optional<Held> m_held;
    double m_nextAudioTime { std::numeric_limits<double>::quiet_NaN() };
};

ErrorOr<void> PlaybackDecoder::Run::open()
{
    // Nothing to decode (pictures off and no sound): the file is not even opened.
    if (m_config.videoStream < 0 && !(m_config.audioStream >= 0 && m_config.audio))
        return {};
    m_file = TRY(InputFile::open(m_config.path, m_config.probedStreams));
    if (m_config.videoStream >= 0) {
        m_video = TRY(StreamDecoder::open(*m_file, m_config.videoStream, kVideoFrameThreads));
        m_decoder.m_hasVideoDecoder = true;
    }
    if (m_config.audioStream >= 0 && m_config.audio)
        m_audio = TRY(StreamDecoder::open(*m_file, m_config.audioStream));
    m_wanted.assign(m_file->context()->nb_streams, false);
    if (m_video)
        m_wanted[size_t(m_config.videoStream)] = true;
    if (m_audio)
        m_wanted[size_t(m_config.audioStream)] = true;
    // The demuxer skips the streams nobody plays instead of reading their bytes to
    // drop them: a player of the sound alone reads none of the pictures.
    for (size_t i = 0; i < m_wanted.size(); ++i) {
        if (!m_wanted[i])
            m_file->stream(int(i))->discard = AVDISCARD_ALL;
    }
    std::lock_guard lock(m_decoder.m_mutex);
    m_generation = m_decoder.m_generation;
    // The stream takes sound of this generation from now on (seek flushes it to
    // each later one under the same lock).
    if (m_config.audio)
        m_config.audio->flush(m_generation);
    return {};
}

ErrorOr<void> PlaybackDecoder::Run::seek(const SeekRequest& request)
{
    m_generation = request.generation;
    if (!m_file) {
        // Nothing will come to wake the player: the seek has landed.
        wake();
        return {};
    }
    double target = std::max(0.0, request.seconds);
    double landing = target;
    bool exact = request.before == 0 && request.after == 0;
    int seekStream = m_video ? m_config.videoStream : m_config.audioStream;
    if (!exact && m_video) {
        auto key = nearestKeyFrame(m_file->stream(m_config.videoStream), MediaTime::makeWithSeconds(target, 90000),
            MediaTime::makeWithSeconds(request.before, 90000), MediaTime::makeWithSeconds(request.after, 90000));
        if (key)
            landing = key->seconds();
        else
            exact = true;
    }
    if (m_file->seekTo(MediaTime::makeWithSeconds(landing, 90000), seekStream).isError())
        TRY(m_file->seekTo(MediaTime::zero(), seekStream));
    if (m_video)
        avcodec_flush_buffers(m_video->context());
    if (m_audio)
        avcodec_flush_buffers(m_audio->context());
    m_videoPackets = {};
    m_audioPackets = {};
    m_packetBytes = 0;
    m_demuxEnded = false;
    m_held.reset();
    // A tolerant seek shows the key frame it lands on; both kinds play sound from the landing.
    m_skipVideoBefore = exact ? landing : kNoSkip;
    m_skipAudioBefore = landing;
    m_nextAudioTime = std::numeric_limits<double>::quiet_NaN();
    return {};
}

ErrorOr<void> PlaybackDecoder::Run::showPicture(const AVFrame& picture, double time, double duration)
{
    auto image = TRY(m_maker.makeImage(&picture, picture.width, picture.height, m_config.orientation));
    m_decoder.pushFrame(Frame { image, time, duration, m_generation }, m_stop);
    return {};
}

ErrorOr<void> PlaybackDecoder::Run::showHeld()
{
    if (!m_held)
        return {};
    TRY(showPicture(*m_held->frame, m_held->time, m_held->duration));
    m_held.reset();
    return {};
}

// The decoder takes the next waiting packet, or the end once the file has ended;
// after the end has drained, the stream is marked ended (true: something happened).
ErrorOr<bool> PlaybackDecoder::Run::feedDecoder(StreamDecoder& decoder, PacketList& packets)
{
    if (!packets.packets.empty()) {
        TRY(decoder.sendPacket(packets.packets.front().get()));
        m_packetBytes -= size_t(packets.packets.front()->size);
        packets.packets.pop_front();
        return true;
    }
    if (m_demuxEnded && !packets.draining) {
        TRY(decoder.sendPacket(nullptr));
        packets.draining = true;
        return true;
    }
    if (packets.draining) {
        packets.ended = true;
        return true;
    }
    return false;
}

// Video: decode while the picture queue has room.
ErrorOr<bool> PlaybackDecoder::Run::stepVideo()
{
    if (!m_video || m_videoPackets.ended || m_decoder.queueIsFull())
        return false;
    auto frame = TRY(m_video->receiveFrame());
    if (!frame) {
        bool fed = TRY(feedDecoder(*m_video, m_videoPackets));
        if (m_videoPackets.ended) {
            TRY(showHeld());
            {
                std::lock_guard lock(m_decoder.m_mutex);
                m_decoder.m_videoEnded = true;
            }
            wake();
        }
        return fed;
    }
    double time = m_video->timeOf(frame.get()).seconds();
    MediaTime length = m_video->durationOf(frame.get());
    double duration = length.isNumeric() ? length.seconds() : 0;
    if (std::isnan(time))
        time = m_held ? m_held->time + m_held->duration : 0;
    if (time <= m_skipVideoBefore + 1e-6) {
        // At or before an exact target: remember it, show it only if it is the last one there.
        m_held = Held { std::move(frame), time, duration };
    } else {
        TRY(showHeld());
        m_skipVideoBefore = kNoSkip;
        TRY(showPicture(*frame, time, duration));
    }
    wake();
    return true;
}

ErrorOr<void> PlaybackDecoder::Run::playSound(AVFrame& frame)
{
    if (!m_resampler) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* raw = nullptr;
        int ret = swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, m_outRate, &frame.ch_layout, AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
        if (ret < 0 || swr_init(raw) < 0) {
            swr_free(&raw);
            return errorFromAV(ret < 0 ? ret : AVERROR(EINVAL), kMediaErrorDecodeFailed, "Cannot convert the sound for playback", m_config.path);
        }
        m_resampler.reset(raw);
    }
    double time = m_audio->timeOf(&frame).seconds();
    if (std::isnan(m_nextAudioTime) || (!std::isnan(time) && std::abs(time - m_nextAudioTime) > 0.1))
        m_nextAudioTime = std::isnan(time) ? 0 : time;
    int capacity = swr_get_out_samples(m_resampler.get(), frame.nb_samples);
    m_converted.resize(size_t(std::max(capacity, 0)) * 2);
    auto* out = reinterpret_cast<uint8_t*>(m_converted.data());
    int got = swr_convert(m_resampler.get(), &out, capacity, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (got < 0)
        return errorFromAV(got, kMediaErrorDecodeFailed, "Cannot convert the sound for playback", m_config.path);
    int skip = 0;
    if (m_nextAudioTime < m_skipAudioBefore)
        skip = std::min(got, int(std::ceil((m_skipAudioBefore - m_nextAudioTime) * m_outRate - 1e-6)));
    if (got > skip)
        m_config.audio->write(m_converted.data() + size_t(skip) * 2, got - skip, m_nextAudioTime + double(skip) / m_outRate, m_stop, m_generation);
    m_nextAudioTime += double(got) / m_outRate;
    return {};
}

// Sound: decode while the audio stream is less than half full.
ErrorOr<bool> PlaybackDecoder::Run::stepAudio()
{
    // The stream holds about one second (see AudioOutput).
    const int audioCapacity = m_outRate;
    if (!m_audio || m_audioPackets.ended || m_config.audio->bufferedFrames() >= int(audioCapacity * kAudioFillFraction))
        return false;
    auto frame = TRY(m_audio->receiveFrame());
    if (!frame) {
        bool fed = TRY(feedDecoder(*m_audio, m_audioPackets));
        if (m_audioPackets.ended) {
            m_config.audio->markEndOfStream();
            wake();
        }
        return fed;
    }
    TRY(playSound(*frame));
    wake();
    return true;
}

// Demuxing: read when a stream that wants more has no packets waiting.
ErrorOr<bool> PlaybackDecoder::Run::stepDemux()
{
    bool videoHungry = m_video && !m_videoPackets.ended && m_videoPackets.packets.empty() && !m_decoder.queueIsFull();
    bool audioHungry = m_audio && !m_audioPackets.ended && m_audioPackets.packets.empty();
    if (m_demuxEnded || !(videoHungry || audioHungry) || m_packetBytes >= kPacketBytesLimit)
        return false;
    bool got = TRY(m_file->readPacket(m_packet.get(), m_wanted));
    if (!got) {
        m_demuxEnded = true;
        return true;
    }
    PacketPtr kept = makePacket();
    av_packet_move_ref(kept.get(), m_packet.get());
    m_packetBytes += size_t(kept->size);
    (kept->stream_index == m_config.videoStream ? m_videoPackets : m_audioPackets).packets.push_back(std::move(kept));
    return true;
}

ErrorOr<void> PlaybackDecoder::decodeLoop(std::stop_token stop)
{
    if (m_config.composition)
        return compositionLoop(stop);
    Run run(*this, stop);
    TRY(run.open());
    while (!stop.stop_requested()) {
        if (auto request = takeSeek())
            TRY(run.seek(*request));
        // Every step gets its turn, whatever the others did.
        bool video = TRY(run.stepVideo());
        bool audio = TRY(run.stepAudio());
        bool demux = TRY(run.stepDemux());
        const bool finished = run.finished();
        if (!(video || audio || demux) || finished)
            idle(stop, finished);
    }
    return {};
}

} // namespace tov::ff
