#pragma once

// One track being written: video or audio samples go in with their source
// times and come out encoded with the input's output settings. Each input runs
// its own encoder stage thread behind a small bounded queue. The pull model:
// isReadyForMoreMediaData() says whether to append now, and the block given to
// requestMediaDataWhenReadyOnQueue runs on the caller's serial queue whenever
// the input is ready (again and again while it stays ready, never twice at
// once, never after markAsFinished). Inputs of one writer stay within about one
// second of each other, so memory stays bounded. Thread-safe; owned by the
// caller and, once added, by its writer.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/SampleBuffer.h"

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace tov {

namespace ff {
class InputState;
class WriterCore;
class OutputFile;
struct RateCeiling;
}

class AssetWriterInput : public std::enable_shared_from_this<AssetWriterInput> {
public:
    static std::shared_ptr<AssetWriterInput> create(MediaType type, VideoOutputSettings settings);
    static std::shared_ptr<AssetWriterInput> create(MediaType type, AudioOutputSettings settings);
    ~AssetWriterInput();

    MediaType mediaType() const { return m_mediaType; }
    const std::optional<VideoOutputSettings>& videoSettings() const { return m_videoSettings; }
    const std::optional<AudioOutputSettings>& audioSettings() const { return m_audioSettings; }

    // Set before the writer starts: the track's display matrix.
    AffineTransform transform;
    // Accepted for the platform's sake; inputs never drop data for real time.
    bool expectsMediaDataInRealTime { false };

    bool isReadyForMoreMediaData() const;
    // block runs on queue (a serial queue) whenever the input is ready. After the
    // writer fails it runs once more and the input reads ready, so the block sees
    // the failure through a failing append or the writer's status. The block may
    // call markAsFinished or drop its last reference to anything from inside.
    void requestMediaDataWhenReadyOnQueue(std::shared_ptr<DispatchQueue> queue, std::function<void()> block);
    // False when the writer is not writing or the sample is refused; a sample whose
    // time is not after the previous one fails the writer.
    bool appendSampleBuffer(std::shared_ptr<SampleBuffer> sample);
    void markAsFinished();

    // Checks the settings (codec, size, channels, encoder present).
    ErrorOr<void> validateSettings() const;

private:
    friend class AssetWriter;
    AssetWriterInput(MediaType type);
    // Called by the writer: encoder set-up and the stage thread.
    // shares: what the other streams may take beyond their settings, kept out of a
    // video input's share of the file, and the file's expected length.
    ErrorOr<void> start(std::shared_ptr<ff::WriterCore> core, ff::OutputFile& file, int stream, const ff::RateCeiling& shares);
    void joinStage();

    const MediaType m_mediaType;
    std::optional<VideoOutputSettings> m_videoSettings;
    std::optional<AudioOutputSettings> m_audioSettings;
    std::shared_ptr<ff::InputState> m_state;
    std::weak_ptr<ff::WriterCore> m_core;
    // The encoder stage; joined by the writer's finish or cancel and in the destructor.
    std::jthread m_stage;
};

} // namespace tov
