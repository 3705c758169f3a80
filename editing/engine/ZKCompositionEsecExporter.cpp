/*
 * Runs an export session from start to outcome. Starting fixes the output path, asks the
 * composition for a session, sets the file type and launches the session; from then on two
 * separate paths follow it. A repeating timed poll feeds the progress block, and the session's
 * completion handler, sent over to the main queue, feeds the completion block. Both hold the
 * exporter weakly, so the caller must keep it alive until the outcome arrives.
 */
#include "editing/engine/ZKCompositionEsecExporter.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/MediaConstants.h"

#include <algorithm>
#include <filesystem>

using namespace tov;

namespace {

// A busy main loop must still draw; ten polls a second move a progress bar smoothly.
constexpr double kProgressPollSeconds = 0.1;

Error exporterError(int code, const char* description) { return Error::make(kZKCompositionEsecExporterErrorDomain, code, description); }

const char* statusName(AssetExportSessionStatus status)
{
    switch (status) {
    case AssetExportSessionStatus::Unknown:
        return "AVAssetExportSessionStatusUnknown";
    case AssetExportSessionStatus::Waiting:
        return "AVAssetExportSessionStatusWaiting";
    case AssetExportSessionStatus::Exporting:
        return "AVAssetExportSessionStatusExporting";
    case AssetExportSessionStatus::Completed:
        return "AVAssetExportSessionStatusCompleted";
    case AssetExportSessionStatus::Failed:
        return "AVAssetExportSessionStatusFailed";
    case AssetExportSessionStatus::Cancelled:
        return "AVAssetExportSessionStatusCancelled";
    }
    return "";
}

// Unknown counts as running, so a poll that comes before the session has left that state schedules
// another one; completed, failed and cancelled end the polling.
bool isRunning(AssetExportSessionStatus status)
{
    return status == AssetExportSessionStatus::Unknown || status == AssetExportSessionStatus::Waiting || status == AssetExportSessionStatus::Exporting;
}

} // namespace

std::shared_ptr<ZKCompositionEsecExporter> ZKCompositionEsecExporter::initWithCompressVideoComposition(std::shared_ptr<ZKCompositionEsec> composition)
{
    auto exporter = std::make_shared<ZKCompositionEsecExporter>();
    exporter->composition = std::move(composition);
    return exporter;
}

void ZKCompositionEsecExporter::beginCompressVideoExportWithProgressHandleCompletion(ProgressBlock progress, CompleteBlock completion)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompositionEsecExporter::beginCompressVideoExportWithProgressHandleCompletion");
    // The blocks are stored before the start because a start without a usable file type calls the
    // completion block before it returns. Here progress is the parameter, which hides the field of
    // that name.
    progressBlock = std::move(progress);
    completeBlock = std::move(completion);
    beginCompressVideoExport();
}

std::string ZKCompositionEsecExporter::destFileURL() const
{
    if (!destFilePath.empty())
        return destFilePath;
    std::filesystem::path folder = Sandbox::current()->temporaryDirectory();
    // The first try is VideoConverted-.mp4, the next VideoConverted--1.mp4. symlink_status looks
    // at a link itself, so a dangling link counts as taken.
    for (long attempt = 0;; ++attempt) {
        std::string suffix = attempt == 0 ? "" : "-" + std::to_string(attempt);
        std::filesystem::path candidate = folder / ("VideoConverted-" + suffix + ".mp4");
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error)))
            return candidate.string();
    }
}

void ZKCompositionEsecExporter::beginCompressVideoExport()
{
    exportedURL = destFileURL();
    exportSession = composition ? composition->makeCompressVideoExportable() : nullptr;
    std::vector<std::string> types = exportSession ? exportSession->supportedFileTypes() : std::vector<std::string> {};
    // An empty list stands for a missing composition, a refused session and a session without file
    // types alike. No poll is scheduled for such a start.
    if (types.empty()) {
        if (completeBlock)
            completeBlock("", exporterError(1234, "Have no support file type"));
        return;
    }
    exportSession->outputURL = exportedURL;
    exportSession->outputFileType = std::find(types.begin(), types.end(), kFileTypeMPEG4) != types.end() ? kFileTypeMPEG4 : types.front();
    progress = 0;
    std::weak_ptr<ZKCompositionEsecExporter> weakSelf = weak_from_this();
    auto session = exportSession;
    session->exportAsynchronouslyWithCompletionHandler([weakSelf] {
        // The hop to the main queue keeps handleOutcome from running before this method has
        // returned, so its clearing of exporting comes after the line below that sets it.
        DispatchQueue::main()->async([weakSelf] {
            if (auto self = weakSelf.lock())
                self->handleOutcome();
        });
    });
    exporting = true;
    monitorExportProgress();
}

void ZKCompositionEsecExporter::handleOutcome()
{
    auto status = exportSession->status();
    logLine(statusName(status));
    exporting = false;
    if (!completeBlock)
        return;
    if (status == AssetExportSessionStatus::Completed)
        return completeBlock(exportedURL, std::nullopt);
    if (auto error = exportSession->error())
        logLine("Composition export: " + error->toString());
    // The session always ends completed, failed or cancelled; anything else is a failure too.
    if (status == AssetExportSessionStatus::Cancelled)
        return completeBlock("", exporterError(1236, "AVAssetExportSessionStatusCancelled"));
    completeBlock("", exporterError(1235, "AVAssetExportSessionStatusFailed"));
}

void ZKCompositionEsecExporter::monitorExportProgress()
{
    std::weak_ptr<ZKCompositionEsecExporter> weakSelf = weak_from_this();
    auto session = exportSession;
    // The poll holds its session strongly, so no later session can take the same address and pass
    // the comparison below for this one.
    DispatchQueue::main()->after(kProgressPollSeconds, [weakSelf, session] {
        auto self = weakSelf.lock();
        // A later export replaced the session: its own poll reports.
        if (!self || self->exportSession != session)
            return;
        auto status = session->status();
        // The poll stops without calling a block: the outcome comes through handleOutcome, and the
        // last progress reported may stay below 1.
        if (!isRunning(status)) {
            self->exporting = false;
            return;
        }
        // A waiting session reports nothing and is polled again. A reading of 0.35 after 0.4 is
        // reported as 0.4.
        if (status == AssetExportSessionStatus::Exporting) {
            // The session's progress never goes back; neither does what is reported.
            double value = std::max(self->progress, double(session->progress()));
            self->progress = value;
            if (self->progressBlock)
                self->progressBlock(value);
        }
        self->monitorExportProgress();
    });
}
