#pragma once

// Writes one composition to a file: asks it for an export session, writes MPEG-4
// when the session can (else its first file type), polls progress every 0.1 s
// on the main loop while the session waits or exports, and reports the outcome
// once through the completion block on the main queue: the output URL, or an
// error of the domain "com.lindorax.mobapp" (1234 no file type or no session,
// delivered at once on the caller's thread; 1235 failed; 1236 cancelled). The
// output is created exclusively: an existing file fails the export (1235) and
// is left untouched. Main thread; an exporter released before its session ends
// calls neither block.

#include "editing/engine/ZKCompositionEsec.h"
#include "platform/foundation/Error.h"
#include "platform/media/AssetExportSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kZKCompositionEsecExporterErrorDomain = "com.lindorax.mobapp";

class ZKCompositionEsecExporter : public std::enable_shared_from_this<ZKCompositionEsecExporter> {
public:
    using ProgressBlock = std::function<void(double)>;
    // (URL, none) on success, ("", error) on failure.
    using CompleteBlock = std::function<void(const std::string& url, const std::optional<tov::Error>& error)>;

    static std::shared_ptr<ZKCompositionEsecExporter> initWithCompressVideoComposition(std::shared_ptr<ZKCompositionEsec> composition);

    std::shared_ptr<ZKCompositionEsec> composition;
    // Empty: a free "VideoConverted-….mp4" name in the app's temporary folder.
    std::string destFilePath;
    void setDestFilePath(std::string path) { destFilePath = std::move(path); }
    std::shared_ptr<tov::AssetExportSession> exportSession;
    std::string exportedURL;
    ProgressBlock progressBlock;
    CompleteBlock completeBlock;
    bool exporting { false };
    double progress { 0 };

    void beginCompressVideoExportWithProgressHandleCompletion(ProgressBlock progress, CompleteBlock completion);
    void beginCompressVideoExport();
    // The output URL an export started now would use (a path, which the media layer takes as a file URL).
    std::string destFileURL() const;
    // Schedules the next progress poll.
    void monitorExportProgress();

private:
    void handleOutcome();
};
