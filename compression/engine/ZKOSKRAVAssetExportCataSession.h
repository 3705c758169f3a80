#pragma once

// Re-encodes one media asset into one file with every encoder setting in the
// caller's hands: video is read through a video composition (by default one that
// turns rotated sources upright and fits the picture into the target size) and
// audio as linear PCM, and both are written through an asset writer with the
// caller's output settings. Set it up on any one thread, then start the export;
// the work runs on the export's own serial queue "VideoEncoderInputQueue". The
// caller owns the session and keeps it alive until the completion block has run
// (a session released earlier cancels its export and still calls the block); each
// export uses a new session.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetReader.h"
#include "platform/media/AssetReaderAudioMixOutput.h"
#include "platform/media/AssetReaderOutput.h"
#include "platform/media/AssetReaderTrackOutput.h"
#include "platform/media/AssetReaderVideoCompositionOutput.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/media/AudioMix.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/TimeRange.h"
#include "platform/media/VideoComposition.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZKOSKRAVAssetExportCataSession;

// Progress and per-frame rendering hook of an export. Both methods are called on
// the export's input queue, one call at a time. The session holds its delegate
// weakly; a delegate may cancel the export from inside either call (the cancel runs
// after the call returns).
class ZKOSKRAVAssetExportSessionCataDelegate {
public:
    virtual ~ZKOSKRAVAssetExportSessionCataDelegate() = default;

    // After each video sample is taken and `progress` updated, before it is written.
    virtual void exportSessionWithProgress(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>& session, float progress);

    // The session renders frames through the delegate only when this returns true;
    // otherwise each decoded sample is written as it is.
    virtual bool implementsRenderFrame() const { return false; }
    // Draws the output frame for source into destination, an opaque black 32-bit
    // BGRA buffer of the composition's render size from the adaptor's pool.
    // presentationTime is measured from the start of the export's time range.
    virtual void exportSessionRenderFrameWithPresentationTimeToBuffer(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>& session,
        const std::shared_ptr<tov::PixelBuffer>& source, tov::MediaTime presentationTime, const std::shared_ptr<tov::PixelBuffer>& destination);
};

class ZKOSKRAVAssetExportCataSession : public std::enable_shared_from_this<ZKOSKRAVAssetExportCataSession> {
public:
    // Status values, numbered as the platform's export sessions number them.
    enum Status : int64_t {
        StatusUnknown = 0,
        StatusWaiting = 1,
        StatusExporting = 2,
        StatusCompleted = 3,
        StatusFailed = 4,
        StatusCancelled = 5,
    };

    // A new session for asset with the whole asset as its time range.
    static std::shared_ptr<ZKOSKRAVAssetExportCataSession> exportSessionWithAsset(std::shared_ptr<tov::Asset> asset);
    static std::shared_ptr<ZKOSKRAVAssetExportCataSession> create(std::shared_ptr<tov::Asset> asset) { return exportSessionWithAsset(std::move(asset)); }
    ~ZKOSKRAVAssetExportCataSession();

    const std::shared_ptr<tov::Asset>& asset() const { return m_asset; }

    // Configuration: set before the export starts; the export takes a copy of what
    // it needs when it starts.
    // Absent: the default composition (buildDefaultVideoComposition).
    std::optional<tov::VideoComposition> videoComposition;
    // Given to the audio output only when spatial audio is kept.
    std::optional<tov::AudioMix> audioMix;
    // A container file type (tov::kFileType...).
    std::string outputFileType;
    // Required; a file:// URL or a path. The file must not exist yet.
    std::string outputURL;
    // Output settings of the reader's video output; absent lets the reader choose.
    std::optional<tov::PixelBufferAttributes> videoInputSettings;
    // Writer video settings; their width and height also size the default composition.
    std::optional<tov::VideoOutputSettings> videoSettings;
    std::optional<tov::AudioOutputSettings> audioSettings;
    // Part of the source to export and the base of the progress fraction.
    tov::TimeRange timeRange { tov::TimeRange::everything() };
    bool shouldOptimizeForNetworkUse { false };
    std::map<std::string, std::string> metadata;
    // True: every audio track is mixed into one multichannel stream; false: only the
    // audio track with the fewest channels is carried.
    bool keepSpatialAudio { false };
    // Frame rate of the default composition when video settings are present; 0 means 30.
    float outputFrameRate { 0 };
    bool audioTrackDisabled { false };
    std::weak_ptr<ZKOSKRAVAssetExportSessionCataDelegate> delegate;

    // Starts the export and returns at once. handler is called exactly once when
    // the export has ended in any way. Set-up failures call it before this returns,
    // on the calling thread; otherwise it runs on the input queue or the writer's
    // completion thread. While an export is running, a second start leaves that
    // export alone and calls its own handler at once.
    void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
    // Stops a running export on its input queue: the output file is removed, the
    // completion block runs with status 5, then the session is reset. Without an
    // export it does nothing.
    void cancelExport();

    // Readable at any time, from any thread.
    float progress() const { return m_progress.load(); }
    int64_t status() const;
    std::optional<tov::Error> error() const;

    // The working objects of the current export (null before it starts and after a reset).
    std::shared_ptr<tov::AssetReader> reader() const;
    std::shared_ptr<tov::AssetReaderVideoCompositionOutput> videoOutput() const;
    std::shared_ptr<tov::AssetReaderOutput> audioOutput() const;
    std::shared_ptr<tov::AssetWriter> writer() const;
    std::shared_ptr<tov::AssetWriterInput> videoInput() const;
    std::shared_ptr<tov::AssetWriterInput> audioInput() const;
    std::shared_ptr<tov::AssetWriterInputPixelBufferAdaptor> videoPixelBufferAdaptor() const;
    std::shared_ptr<tov::DispatchQueue> inputQueue() const;

    // The default composition: fixedCompositionWithAsset on the session's asset with
    // a frame duration of 1/n, n the integer part of the frame rate (outputFrameRate
    // with video settings, else the first video track's nominal rate; 0 means 30).
    tov::ErrorOr<tov::VideoComposition> buildDefaultVideoComposition() const;
    // Turns a rotated first video track upright, or aspect-fits an upright one into
    // the width and height of videoSettings (an error when they are missing or 0).
    tov::ErrorOr<tov::VideoComposition> fixedCompositionWithAsset(const std::shared_ptr<tov::Asset>& asset) const;
    // 90, 180 or 270 for the exact quarter-turn matrices of the first video track, else 0.
    static int degressFromVideoFileWithAsset(const std::shared_ptr<tov::Asset>& asset);
    // 3 upright, 0 turned 90°, 1 turned 180°, 2 turned −90°, 99 anything else or no track.
    static int videoOrientationWithCompressVideoAssetTrack(const std::shared_ptr<tov::AssetTrack>& track);
    static tov::AffineTransform finalTransformForCompressVideoAssetTrack(const std::shared_ptr<tov::AssetTrack>& track);

    // Index of the audio track to carry when spatial audio is not kept: the first
    // track with the fewest channels among those whose first format description has
    // a stream description; 0 when none has; none without tracks.
    static std::optional<size_t> audioTrackIndexWithFewestChannels(const std::vector<std::shared_ptr<tov::AssetTrack>>& audioTracks);
    // The progress fraction for a video sample taken at timeFromRangeStart in a range
    // of rangeSeconds: 1 for an empty range.
    static float progressForPresentationTime(tov::MediaTime timeFromRangeStart, double rangeSeconds);

private:
    explicit ZKOSKRAVAssetExportCataSession(std::shared_ptr<tov::Asset> asset);

    // Everything the export needs from the configuration, copied when it starts so
    // that the pump never reads fields the caller may still be writing.
    struct ExportParameters {
        tov::MediaTime rangeStart;
        double rangeSeconds { 0 };
        std::weak_ptr<ZKOSKRAVAssetExportSessionCataDelegate> delegate;
    };

    // Ends a set-up that failed: the error is stored, status reads failed and the
    // handler runs at once on the calling thread.
    void failSetUp(tov::Error error, std::function<void()> handler);
    tov::ErrorOr<void> setUpVideo(tov::AssetReader& reader, tov::AssetWriter& writer);
    tov::ErrorOr<void> setUpAudio(tov::AssetReader& reader, tov::AssetWriter& writer);
    std::shared_ptr<tov::AssetReaderOutput> makeAudioOutput(const std::vector<std::shared_ptr<tov::AssetTrack>>& audioTracks) const;
    // The pump blocks of the design are the platform's SamplePump: its lane loop is
    // encodeReadySamplesFromOutput:toInput: (take the next sample; at the end mark the
    // input finished; a reader failure ends the lane unfinished), encodeSample is the
    // rest of that loop's body, and the pump's end of both lanes calls finish.
    void startPump(uint64_t generation);
    // Writes one sample taken from the output feeding input; false ends that input.
    bool encodeSample(const std::shared_ptr<tov::SampleBuffer>& sample, tov::AssetWriterInput& input, bool isVideo);
    void finish(uint64_t generation);
    void complete(uint64_t generation);
    void reset();

    const std::shared_ptr<tov::Asset> m_asset;
    std::atomic<float> m_progress { 0 };

    // Guarded by m_mutex. m_generation counts exports and resets, so that work
    // queued for an export that has since been reset does nothing.
    mutable std::mutex m_mutex;
    uint64_t m_generation { 0 };
    std::optional<tov::Error> m_storedError;
    // Set when the export failed in a way the writer's status does not show: a
    // set-up failure, or a reader failure for which the writer was cancelled.
    bool m_failed { false };
    bool m_cancelRequested { false };
    ExportParameters m_parameters;
    std::shared_ptr<tov::AssetReader> m_reader;
    std::shared_ptr<tov::AssetReaderVideoCompositionOutput> m_videoOutput;
    std::shared_ptr<tov::AssetReaderOutput> m_audioOutput;
    std::shared_ptr<tov::AssetWriter> m_writer;
    std::shared_ptr<tov::AssetWriterInput> m_videoInput;
    std::shared_ptr<tov::AssetWriterInput> m_audioInput;
    std::shared_ptr<tov::AssetWriterInputPixelBufferAdaptor> m_videoPixelBufferAdaptor;
    std::shared_ptr<tov::DispatchQueue> m_inputQueue;
    std::function<void()> m_completionHandler;
    // True from the start of an export until its completion block has been taken.
    bool m_running { false };
};
