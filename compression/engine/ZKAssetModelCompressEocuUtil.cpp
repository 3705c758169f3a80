#include "compression/engine/ZKAssetModelCompressEocuUtil.h"

#include "compression/engine/ZKAssetEmslModel.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/Asset.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoAsset.h"

#include <filesystem>
#include <system_error>

// One video on its way through the driver. Its state moves Fetching → Encoding →
// Ended, or Fetching → Ended (no source, or cancelled during the fetch); whoever moves
// it to Ended sends the item's one end or failure call and runs its completion.
struct ZKAssetModelCompressEocuUtil::VideoItem {
    enum class State {
        Fetching,
        Encoding,
        Ended,
    };

    std::shared_ptr<ZKAssetEmslModel> model;
    std::string path;
    Completion complete;

    // Guarded by the driver's m_mutex.
    State state { State::Fetching };
    tov::ImageRequestID requestID { tov::kInvalidImageRequestID };
    bool cancelRequested { false };
    std::shared_ptr<ZKOSKRAVAssetExportCataSession> session;
};

std::shared_ptr<ZKAssetModelCompressEocuUtil> ZKAssetModelCompressEocuUtil::shareInstance()
{
    static std::shared_ptr<ZKAssetModelCompressEocuUtil> instance = create();
    return instance;
}

std::shared_ptr<ZKAssetModelCompressEocuUtil> ZKAssetModelCompressEocuUtil::create()
{
    return std::shared_ptr<ZKAssetModelCompressEocuUtil>(new ZKAssetModelCompressEocuUtil());
}

std::shared_ptr<ZKOSKRAVAssetExportCataSession> ZKAssetModelCompressEocuUtil::compressionEncoder() const
{
    std::lock_guard lock(m_mutex);
    return m_compressionEncoder;
}

void ZKAssetModelCompressEocuUtil::setTipPresenter(TipPresenter presenter)
{
    TOV_ASSERT_MAIN_THREAD("ZKAssetModelCompressEocuUtil::setTipPresenter");
    m_report.setTipPresenter(std::move(presenter));
}

// MARK: Observer calls

void ZKAssetModelCompressEocuUtil::announceStart(const std::shared_ptr<ZKAssetEmslModel>& model, const std::string& path)
{
    m_report.start(shared_from_this(), model, path);
}

void ZKAssetModelCompressEocuUtil::announceEnd(const std::shared_ptr<ZKAssetEmslModel>& model, uint64_t writtenBytes)
{
    m_report.end(shared_from_this(), model, writtenBytes);
}

void ZKAssetModelCompressEocuUtil::announceFailure() { m_report.failure(shared_from_this()); }

void ZKAssetModelCompressEocuUtil::exportSessionWithProgress(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>&, float progress)
{
    m_report.progress(shared_from_this(), progress);
}

void ZKAssetModelCompressEocuUtil::showFailedTip() { m_report.failedTip(shared_from_this()); }

void ZKAssetModelCompressEocuUtil::failResourceComplete(Completion complete)
{
    announceFailure();
    Report::runCompletion(std::move(complete));
}

// MARK: Videos

void ZKAssetModelCompressEocuUtil::compressVideoResourceComplete(const std::shared_ptr<ZKAssetEmslModel>& model, Completion complete)
{
    if (!model || !model->asset)
        return failResourceComplete(std::move(complete));
    auto name = outputFileName(originalFilenameOfAsset(*model->asset), model->outputFormat, "Video");
    if (!name || !videoOutputIsValid(*model)) {
        tov::logLine("Compress: refusing a video without output size, bit rate or format");
        return failResourceComplete(std::move(complete));
    }

    auto item = std::make_shared<VideoItem>();
    item->model = model;
    item->path = ZKFileManagerPaths::renameFileNameForDestFilePath(ZKFileManagerPaths::pathInDocuments() + "/" + *name);
    item->complete = std::move(complete);
    {
        std::lock_guard lock(m_mutex);
        m_runningVideo = item;
    }
    announceStart(model, item->path);

    auto self = shared_from_this();
    auto requestID = tov::ImageManager::defaultManager()->requestAVAssetForVideo(*model->asset, videoRequestOptionsForAsset(*model->asset),
        [self, item](std::shared_ptr<tov::Asset> media, const tov::RequestInfo&) {
            // Probing the source and setting up the export block for a moment; the
            // library's callback queue is left free for others.
            tov::DispatchQueue::global()->async([self, item, media = std::move(media)] { self->videoSourceArrived(item, media); });
        });
    bool endedMeanwhile;
    {
        std::lock_guard lock(m_mutex);
        item->requestID = requestID;
        endedMeanwhile = item->state == VideoItem::State::Ended;
    }
    // A cancel that came before the id was known could not stop the request.
    if (endedMeanwhile)
        tov::ImageManager::defaultManager()->cancelImageRequest(requestID);
}

bool ZKAssetModelCompressEocuUtil::endVideoItem(const std::shared_ptr<VideoItem>& item)
{
    std::lock_guard lock(m_mutex);
    if (item->state == VideoItem::State::Ended)
        return false;
    item->state = VideoItem::State::Ended;
    if (m_runningVideo == item)
        m_runningVideo.reset();
    return true;
}

void ZKAssetModelCompressEocuUtil::videoSourceArrived(const std::shared_ptr<VideoItem>& item, std::shared_ptr<tov::Asset> media)
{
    {
        std::lock_guard lock(m_mutex);
        if (item->state != VideoItem::State::Fetching)
            return;
    }
    if (!media) {
        if (!endVideoItem(item))
            return;
        showFailedTip();
        announceFailure();
        Report::runCompletion(item->complete);
        return;
    }

    auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(std::move(media));
    configureSessionForModel(*session, *item->model, item->path, preserveHDRPreference());
    session->delegate = std::static_pointer_cast<ZKOSKRAVAssetExportSessionCataDelegate>(shared_from_this());
    {
        std::lock_guard lock(m_mutex);
        // Cancelled while the export was being set up: the cancel has ended the item.
        if (item->state != VideoItem::State::Fetching)
            return;
        item->state = VideoItem::State::Encoding;
        item->session = session;
        m_compressionEncoder = session;
    }
    auto self = shared_from_this();
    session->exportAsynchronouslyWithCompletionHandler([self, item, session] { self->videoExportEnded(item, session); });

    // A cancel between storing the session and starting the export found nothing to stop.
    bool cancel;
    {
        std::lock_guard lock(m_mutex);
        cancel = item->cancelRequested && item->state == VideoItem::State::Encoding;
    }
    if (cancel)
        session->cancelExport();
}

void ZKAssetModelCompressEocuUtil::videoExportEnded(const std::shared_ptr<VideoItem>& item,
    const std::shared_ptr<ZKOSKRAVAssetExportCataSession>& session)
{
    if (!endVideoItem(item))
        return;
    // Only a completed export has a file; any other status (also one still reading
    // "exporting", which cannot come after the end) is reported as a failure, so the
    // screens never wait for an item that is over.
    if (session->status() == ZKOSKRAVAssetExportCataSession::StatusCompleted) {
        std::error_code error;
        auto size = std::filesystem::file_size(item->path, error);
        // The session's last report is the last frame's start; the finished file is
        // all of it, so progress bars end full before the end call.
        exportSessionWithProgress(session, 1.0f);
        announceEnd(item->model, error ? item->model->afterVideoFileSize : uint64_t(size));
    } else {
        if (auto failure = session->error())
            tov::logLine("Compress: the export of " + item->path + " failed: " + failure->toString());
        announceFailure();
    }
    Report::runCompletion(item->complete);
}

void ZKAssetModelCompressEocuUtil::cancelRunningVideo(const std::shared_ptr<ZKAssetEmslModel>& onlyFor)
{
    std::shared_ptr<VideoItem> endedNow;
    std::shared_ptr<ZKOSKRAVAssetExportCataSession> session;
    tov::ImageRequestID requestID = tov::kInvalidImageRequestID;
    {
        std::lock_guard lock(m_mutex);
        auto item = m_runningVideo;
        if (!item || (onlyFor && item->model != onlyFor))
            return;
        if (item->state == VideoItem::State::Fetching) {
            item->state = VideoItem::State::Ended;
            m_runningVideo.reset();
            endedNow = item;
            requestID = item->requestID;
        } else if (item->state == VideoItem::State::Encoding) {
            item->cancelRequested = true;
            session = item->session;
        }
    }
    if (endedNow) {
        if (requestID != tov::kInvalidImageRequestID)
            tov::ImageManager::defaultManager()->cancelImageRequest(requestID);
        announceFailure();
        Report::runCompletion(endedNow->complete);
    }
    // The session reports the cancel through its completion block (status 5).
    if (session)
        session->cancelExport();
}
