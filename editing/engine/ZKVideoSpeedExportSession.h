#pragma once

// Re-encodes one video file at another playback speed: the source's first video
// track (and, unless audio is off, its audio track with the fewest channels) goes
// into a composition scaled in time by 1/speed, is read back through a video
// composition that turns every frame upright and stretches it to the output size,
// and is written with the caller's encoder settings; the sound keeps its pitch.
// Optionally only the first seconds of the source are exported (a preview).
//
// Set it up and start it on one thread (the screen's main thread); the run builds,
// pumps and ends on the session's own serial queue, and reports exactly one of
// success, cancel or failure, with progress before it, on the main queue. Only the
// parameter check fails on the calling thread, before the start returns. The run
// keeps the session alive until its end; a failed or cancelled run leaves no file.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/media/AssetReader.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/MediaTime.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/VideoComposition.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

inline constexpr const char* kZKVideoSpeedExportSessionErrorDomain = "Haskelmoor";

class ZKVideoSpeedExportSession : public std::enable_shared_from_this<ZKVideoSpeedExportSession> {
public:
    using SuccessBlock = std::function<void()>;
    using CancelBlock = std::function<void()>;
    using FailedBlock = std::function<void(const tov::Error&)>;
    using ProgressBlock = std::function<void(float)>;

    static std::shared_ptr<ZKVideoSpeedExportSession> create();
    ~ZKVideoSpeedExportSession();

    // Settings, set before the start. outputURL is a path or a file:// URL where no file
    // exists yet.
    std::string outputURL;
    std::string outputFileType;
    // Frames per second of the output, truncated to a whole number; 0 or less means 25.
    double outputFrameRate { 0 };
    // Output duration = source duration / speedValue; must be finite and above 0.
    float speedValue { 0 };
    bool audioTrackDisabled { false };
    // Width and height are also the output size (the picture is stretched to it).
    std::optional<tov::VideoOutputSettings> videoOutputSettings;
    // Required unless audioTrackDisabled.
    std::optional<tov::AudioOutputSettings> audioOutputSettings;
    // Above 0: only the first min(duration, previewDuration) seconds of the source.
    float previewDuration { 0 };

    void adjustSpeedVideoAssetSuccessBlockCancelBlockFailedBlockProgressBlock(const std::string& sourceURL, SuccessBlock success,
        CancelBlock cancel, FailedBlock failed, ProgressBlock progress);
    // Any thread: the run stops at the pumps' next turn (or once its set-up is done)
    // and ends through the cancel block.
    void cancelExport();

    // The layer transform of the output picture: the track's quarter turn (from the a,
    // b, c, d entries of its preferred transform), then a stretch to targetSize, then a
    // centring offset. The identity when a side of the track or the target is 0.
    static tov::AffineTransform transformForContentModeWithVideoTrackTargetSize(const tov::AssetTrack& track, tov::Size targetSize);
    // Frames per second of the output for a requested rate: its whole part, 25 for 0 or less.
    static int framesPerSecondForOutputFrameRate(double outputFrameRate);
    // The session's own errors (domain "Haskelmoor").
    static tov::Error parameterError();
    static tov::Error noVideoTrackError(const std::string& sourceURL);
    // -4: the source is a picture file (one frame), not a video.
    static tov::Error stillPictureError(const std::string& sourceURL);

private:
    ZKVideoSpeedExportSession();

    struct Blocks {
        SuccessBlock success;
        CancelBlock cancel;
        FailedBlock failed;
    };

    // The steps of a run, on m_writingQueue.
    void buildAndRun(const std::string& sourceURL);
    std::optional<tov::VideoComposition> createVideoCompositionForAssetVideoTrack(const tov::MutableComposition& composition,
        const std::shared_ptr<tov::AssetTrack>& compositionVideoTrack) const;
    void updateProgressWithCurrentTime(tov::MediaTime time);
    // The pumps have ended (no cancel): ends the run by the reader's and writer's state.
    void finishWriting();
    void endWithCancel();
    void endWithFailure(tov::Error error);
    void endWithSuccess();
    // Takes the blocks and the keep-alive of the running run; false when it has ended.
    bool takeEnd(Blocks& blocks);
    std::shared_ptr<ZKVideoSpeedExportSession> takeKeepAlive();

    std::shared_ptr<tov::DispatchQueue> m_writingQueue;
    std::atomic<bool> m_isCancelled { false };

    // Set on the calling thread by the start, then read on the writing queue only.
    ProgressBlock m_progressBlock;
    tov::Size m_outputSize;

    // Writing queue only.
    tov::MediaTime m_scaledDuration;
    float m_lastReportedProgress { 0 };
    std::shared_ptr<tov::Asset> m_originalAsset;
    std::shared_ptr<tov::AssetReader> m_assetReader;
    std::shared_ptr<tov::AssetWriter> m_assetWriter;
    // True from the start of the pumps until the run's end.
    bool m_pumping { false };

    // Guarded by m_mutex: the blocks of the running run and the reference that keeps the
    // session alive until that run has ended.
    std::mutex m_mutex;
    std::optional<Blocks> m_running;
    std::shared_ptr<ZKVideoSpeedExportSession> m_keepAlive;
};
