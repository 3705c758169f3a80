/*
 * Mixes several audio tracks into one stream of interleaved float buffers. A composition is pulled
 * through one segment source per track; a plain file is demuxed in a single loop that feeds a
 * decoder, a cutter and a sample queue per track. Both paths place samples by their absolute index
 * at the output rate, apply the gain per sample, add the tracks up in windows of up to kMixFrames
 * and clamp the sum. A run ends quietly when the tracks are used up, a stop is requested or
 * deliver() returns false.
 */
#include "platform/media/AssetReaderAudioMixOutput.h"

#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/AudioCutter.h"
#include "platform/media/ffmpeg/InputFile.h"
#include "platform/media/ffmpeg/SegmentAudioSource.h"
#include "platform/media/ffmpeg/StreamDecoder.h"

#include <algorithm>
#include <deque>
#include <map>

namespace tov {

namespace {

// Mixed audio buffers waiting for the consumer: about half a second.
constexpr size_t kCapacity = 24;
// Frames per mixed buffer, the size of an AAC frame.
constexpr int kMixFrames = 1024;

// One track's state while a plain file is mixed. firstIndex belongs to the front of samples, so
// whatever removes frames from the queue must advance it by the same number.
struct MixTrack {
    std::unique_ptr<ff::StreamDecoder> decoder;
    std::unique_ptr<ff::AudioCutter> cutter;
    // Null: unity gain.
    const AudioMixInputParameters* parameters { nullptr };
    // Converted samples (interleaved) and the absolute index of the first one.
    std::deque<float> samples;
    // Stays -1 until the first chunk arrives, which tells a track that has not begun from one
    // whose queue has run empty.
    int64_t firstIndex { -1 };
    // Set once the decoder and cutter are drained; samples may still hold frames to mix.
    bool ended { false };
};

} // namespace

std::shared_ptr<AssetReaderAudioMixOutput> AssetReaderAudioMixOutput::create(std::vector<std::shared_ptr<AssetTrack>> tracks, std::optional<AudioOutputSettings> settings)
{
    auto output = std::shared_ptr<AssetReaderAudioMixOutput>(new AssetReaderAudioMixOutput(std::move(tracks)));
    output->m_settings = std::move(settings);
    return output;
}

AssetReaderAudioMixOutput::AssetReaderAudioMixOutput(std::vector<std::shared_ptr<AssetTrack>> tracks)
    : AssetReaderOutput(kCapacity)
    , m_tracks(std::move(tracks))
{
}

// Stops the stage while this class's members still exist, since run() reads m_tracks and
// m_settings; the base destructor would come too late.
AssetReaderAudioMixOutput::~AssetReaderAudioMixOutput() { stop(); }

ErrorOr<void> AssetReaderAudioMixOutput::validate(const std::shared_ptr<Asset>& asset) const
{
    if (m_tracks.empty())
        return makeMediaError(kMediaErrorOperationNotAllowed, "An audio mix output needs audio tracks");
    for (const auto& track : m_tracks) {
        if (!track || track->mediaType != MediaType::Audio || track->asset.lock() != asset)
            return makeMediaError(kMediaErrorOperationNotAllowed, "The audio mix output's tracks must be audio tracks of the reader's asset");
    }
    if (m_settings && m_settings->formatID != kAudioFormatLinearPCM)
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Reader outputs deliver linear PCM only");
    return {};
}

ErrorOr<void> AssetReaderAudioMixOutput::runComposition(const StageContext& context)
{
    // Copied once, so a later change to audioMix does not reach a running mix. The copy must
    // outlive the parameter pointers taken from it below.
    const std::optional<AudioMix> mix = audioMix;
    // The widest layout among the tracks, at the first track's rate.
    int sampleRate = 0;
    AVChannelLayout layout {};
    for (const auto& track : m_tracks) {
        int rate = 0;
        AVChannelLayout trackLayout {};
        auto found = ff::SegmentAudioSource::defaultFormat(track->segments, rate, trackLayout);
        if (found.isError()) {
            av_channel_layout_uninit(&layout);
            return found.releaseError();
        }
        if (!sampleRate)
            sampleRate = rate;
        // On equal channel counts the earlier track's layout stays. A mono track at 44100 Hz
        // followed by a 5.1 track at 48000 Hz gives six channels at 44100 Hz.
        if (trackLayout.nb_channels > layout.nb_channels) {
            av_channel_layout_uninit(&layout);
            av_channel_layout_copy(&layout, &trackLayout);
        }
        av_channel_layout_uninit(&trackLayout);
    }
    if (m_settings && m_settings->sampleRate > 0)
        sampleRate = int(m_settings->sampleRate);
    if (m_settings && m_settings->numberOfChannels > 0) {
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, m_settings->numberOfChannels);
    }
    // Taken now because the layout is released before the mixing starts.
    const int channels = layout.nb_channels;
    struct Source {
        std::unique_ptr<ff::SegmentAudioSource> source;
        const AudioMixInputParameters* parameters;
    };
    std::vector<Source> sources;
    for (const auto& track : m_tracks) {
        sources.push_back({ std::make_unique<ff::SegmentAudioSource>(track->segments, track->timeRange.end(), sampleRate, layout, context.timeRange),
            mix ? mix->parametersForTrack(track->trackID) : nullptr });
    }
    av_channel_layout_uninit(&layout);

    std::vector<float> mixed, one(size_t(kMixFrames) * size_t(channels));
    while (!context.stop.stop_requested()) {
        // A track that has ended no longer holds the mix back: the window starts at
        // the earliest track still playing, so longer tracks run on to their end.
        int64_t start = INT64_MAX;
        for (const auto& source : sources) {
            if (!source.source->ended())
                start = std::min(start, source.source->position());
        }
        if (start == INT64_MAX)
            return {};
        mixed.assign(size_t(kMixFrames) * size_t(channels), 0.f);
        int frames = 0;
        for (auto& source : sources) {
            // Where the track's next sample falls in the window. With tracks at 0 and 600 the
            // window starts at 0, and the second track reads at most 424 frames, which land at 600
            // to 1023. A track that begins beyond the window waits for a later one.
            int64_t offset = source.source->position() - start;
            if (offset >= kMixFrames)
                continue;
            int got = TRY(source.source->read(one.data(), kMixFrames - int(offset)));
            for (int i = 0; i < got; ++i) {
                int64_t index = start + offset + i;
                // The gain follows the absolute index, so a volume ramp runs on smoothly from one
                // buffer to the next.
                float gain = source.parameters ? source.parameters->volumeOfSample(index, sampleRate) : 1.0f;
                for (int c = 0; c < channels; ++c)
                    mixed[size_t(offset + i) * size_t(channels) + size_t(c)] += one[size_t(i) * size_t(channels) + size_t(c)] * gain;
            }
            frames = std::max(frames, int(offset) + got);
        }
        // No track reached into the window, so another round would make no progress.
        if (frames == 0)
            return {};
        mixed.resize(size_t(frames) * size_t(channels));
        // Loud tracks can add up past full scale: 0.8 + 0.7 = 1.5 becomes 1.0.
        for (float& v : mixed)
            v = std::clamp(v, -1.0f, 1.0f);
        auto sample = SampleBuffer::createWithInterleavedFloat(mixed.data(), frames, channels, sampleRate, MediaTime::make(start, sampleRate));
        if (!deliver(std::move(sample), context))
            return {};
    }
    return {};
}

ErrorOr<void> AssetReaderAudioMixOutput::run(const StageContext& context)
{
    if (context.asset->isComposition())
        return runComposition(context);
    const std::optional<AudioMix> mix = audioMix;
    auto file = TRY(ff::InputFile::open(context.asset->path(), context.asset->probedStreams()));
    std::vector<bool> wanted(file->context()->nb_streams, false);
    std::map<int, MixTrack> tracks;

    // The widest layout among the tracks, at the first track's rate.
    ff::AudioFormat format;
    format.sampleFormat = AV_SAMPLE_FMT_FLT;
    const AVCodecParameters* widest = nullptr;
    for (const auto& track : m_tracks) {
        const AVCodecParameters* par = file->stream(track->streamIndex)->codecpar;
        if (!widest || par->ch_layout.nb_channels > widest->ch_layout.nb_channels)
            widest = par;
    }
    // Settings win over the first track's rate; a value of 0 counts as not set.
    format.sampleRate = m_settings && m_settings->sampleRate > 0 ? int(m_settings->sampleRate) : file->stream(m_tracks.front()->streamIndex)->codecpar->sample_rate;
    if (m_settings && m_settings->numberOfChannels > 0)
        av_channel_layout_default(&format.layout, m_settings->numberOfChannels);
    else
        av_channel_layout_copy(&format.layout, &widest->ch_layout);
    const int channels = format.layout.nb_channels;
    for (const auto& track : m_tracks) {
        MixTrack state;
        state.decoder = TRY(ff::StreamDecoder::open(*file, track->streamIndex));
        // Encoders pad the last packet; the track's own duration says where it really ends.
        state.cutter = std::make_unique<ff::AudioCutter>(track->timeRange.duration > MediaTime::zero() ? context.timeRange.intersection(track->timeRange) : context.timeRange, format);
        state.parameters = mix ? mix->parametersForTrack(track->trackID) : nullptr;
        wanted[size_t(track->streamIndex)] = true;
        tracks.emplace(track->streamIndex, std::move(state));
    }
    av_channel_layout_uninit(&format.layout);
    if (context.timeRange.start > MediaTime::zero())
        (void)file->seekTo(context.timeRange.start, m_tracks.front()->streamIndex); // on failure reading starts at the top; early samples are dropped

    // Appends a chunk from the cutter to the track's queue. Only the first chunk's pts is read;
    // later chunks are taken to follow without a gap, so the index relies on the cutter's output
    // being continuous. The samples are packed floats, so data[0] holds all channels.
    auto take = [&](MixTrack& state, ff::FramePtr chunk) {
        if (!chunk)
            return;
        if (state.firstIndex < 0)
            state.firstIndex = chunk->pts;
        const float* data = reinterpret_cast<const float*>(chunk->data[0]);
        state.samples.insert(state.samples.end(), data, data + size_t(chunk->nb_samples) * size_t(channels));
    };
    // Drains a track: the null packet makes the decoder give up the frames it still holds, and the
    // flush brings out the cutter's remainder. The check on ended matters because a track can end
    // at pastEnd() and be visited again at the end of the file.
    auto endTrack = [&](MixTrack& state) -> ErrorOr<void> {
        if (state.ended)
            return {};
        TRY(state.decoder->sendPacket(nullptr));
        while (auto frame = TRY(state.decoder->receiveFrame()))
            take(state, TRY(state.cutter->push(frame.get(), state.decoder->timeOf(frame.get()))));
        take(state, TRY(state.cutter->flush()));
        state.ended = true;
        return {};
    };

    ff::PacketPtr packet = ff::makePacket();
    int64_t next = -1; // absolute index of the next mixed sample
    // Each turn either mixes one buffer from the queues or reads one more packet, so the queues
    // grow no further than the slowest track requires.
    while (!context.stop.stop_requested()) {
        // Mix while every track either covers the next buffer or has ended.
        bool anyData = false, allReady = true, allEnded = true;
        int64_t start = next;
        for (auto& [stream, state] : tracks) {
            allEnded = allEnded && state.ended && state.samples.empty();
            if (!state.samples.empty()) {
                anyData = true;
                // After the first buffer the window always continues at next. Before it, the
                // window starts at the lowest firstIndex, and the check below waits until each
                // track has begun or ended, so an earlier start cannot turn up later.
                if (start < 0 || state.firstIndex < start)
                    start = next >= 0 ? next : state.firstIndex;
            }
        }
        if (allEnded)
            return {};
        if (start >= 0) {
            for (auto& [stream, state] : tracks) {
                // The index just past the track's queued samples. With firstIndex 2048 and 512
                // frames queued it is 2560, short of the 3072 that a window at 2048 needs, so more
                // packets are read.
                int64_t have = state.firstIndex + int64_t(state.samples.size() / size_t(channels));
                if (!state.ended && (state.firstIndex < 0 || have < start + kMixFrames))
                    allReady = false;
            }
        } else {
            allReady = false;
        }
        if (allReady && anyData) {
            int64_t frames = kMixFrames;
            int64_t available = 0;
            for (auto& [stream, state] : tracks) {
                if (state.firstIndex >= 0)
                    available = std::max(available, state.firstIndex + int64_t(state.samples.size() / size_t(channels)) - start);
            }
            // The buffer is shorter than kMixFrames only when all tracks have ended, since a track
            // still playing must cover the whole window. If the longest one has 300 frames left,
            // the last buffer has 300.
            frames = std::min(frames, available);
            // Without this check, a turn that consumes nothing would repeat forever.
            if (frames <= 0)
                return makeMediaError(kMediaErrorUnknown, "The audio mix lost its place");
            std::vector<float> mixed(size_t(frames) * size_t(channels), 0.f);
            for (auto& [stream, state] : tracks) {
                if (state.firstIndex < 0)
                    continue;
                int64_t offset = state.firstIndex - start; // > 0: the track starts later
                for (int64_t i = std::max<int64_t>(0, offset); i < frames; ++i) {
                    size_t from = size_t(i - offset) * size_t(channels);
                    // An ended track that runs out adds silence to the rest of the buffer.
                    if (from >= state.samples.size())
                        break;
                    float gain = state.parameters ? state.parameters->volumeOfSample(start + i, format.sampleRate) : 1.0f;
                    for (int c = 0; c < channels; ++c)
                        mixed[size_t(i) * size_t(channels) + size_t(c)] += state.samples[from + size_t(c)] * gain;
                }
                // Frames used from this track. With start 1024, frames 1024 and firstIndex 1500
                // the offset is 476, so 548 frames go and firstIndex becomes 2048, the next
                // window's start. The clamp gives 0 for a track that begins after the window, and
                // no more than the queue holds for one that ran out.
                int64_t consumed = std::clamp<int64_t>(frames - offset, 0, int64_t(state.samples.size() / size_t(channels)));
                state.samples.erase(state.samples.begin(), state.samples.begin() + consumed * channels);
                state.firstIndex += consumed;
            }
            for (float& v : mixed)
                v = std::clamp(v, -1.0f, 1.0f);
            next = start + frames;
            auto sample = SampleBuffer::createWithInterleavedFloat(mixed.data(), int(frames), channels, format.sampleRate, MediaTime::make(start, format.sampleRate));
            if (!deliver(std::move(sample), context))
                return {};
            continue;
        }
        bool got = TRY(file->readPacket(packet.get(), wanted));
        // At the end of the file the tracks are drained; the following turns mix what is left in
        // the queues and then return through allEnded.
        if (!got) {
            for (auto& [stream, state] : tracks)
                TRY(endTrack(state));
            continue;
        }
        MixTrack& state = tracks[packet->stream_index];
        TRY(state.decoder->sendPacket(packet.get()));
        av_packet_unref(packet.get());
        while (auto frame = TRY(state.decoder->receiveFrame())) {
            take(state, TRY(state.cutter->push(frame.get(), state.decoder->timeOf(frame.get()))));
            // Ending a track as soon as it passes its range keeps the others from waiting for it,
            // and lets the loop finish without reading the rest of the file once all have ended.
            if (state.cutter->pastEnd())
                TRY(endTrack(state));
        }
    }
    return {};
}

} // namespace tov
