/*
 * Fills a video item with its duration, natural size and thumbnail, then answers a completion
 * block once. beginParse checks the item on the main thread and answers at once when there is
 * nothing to read. Otherwise the asset is probed on a background queue, the values are stored back
 * on the main thread, and a thumbnail request races a timer. The first call to completeOnce
 * settles the race. One parser serves one parse at a time, because file, complete and m_completed
 * belong to the current run.
 */
#include "library/items/ZKOSMediaInfoEoesParseer.h"

#include "library/items/ThumbnailOperation.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Timer.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/services/ThumbnailGenerator.h"
#include "platform/ui/Screen.h"

#include <atomic>

std::shared_ptr<ZKOSMediaInfoEoesParseer> ZKOSMediaInfoEoesParseer::create()
{
    return std::shared_ptr<ZKOSMediaInfoEoesParseer>(new ZKOSMediaInfoEoesParseer());
}

tov::Error ZKOSMediaInfoEoesParseer::parserError(const char* reason)
{
    // The parser's errors share one domain and code; only the reason in userInfo tells them apart.
    tov::Error error = tov::Error::make(kErrorDomain, kErrorCode);
    error.userInfo[kErrorReasonKey] = reason;
    return error;
}

void ZKOSMediaInfoEoesParseer::parseMediaInfoAndThumbnailForIgnoreIfCachedWithComplete(const std::shared_ptr<ZKFileEoesModel>& item,
    bool ignoreIfCached, Complete completion)
{
    auto path = beginParse(item, ignoreIfCached, std::move(completion));
    if (!path)
        return;
    auto self = shared_from_this();
    // The block captures a copy of the path, so the background thread does not touch the item, and
    // self, which keeps the parser alive until the probe is back.
    tov::DispatchQueue::global()->async([self, path = *path] {
        auto probe = probeVideoAtPath(path);
        tov::dispatchAsyncMain([self, probe] { self->fetchThumbnailWithProbe(probe); });
    });
}

std::optional<std::string> ZKOSMediaInfoEoesParseer::beginParse(const std::shared_ptr<ZKFileEoesModel>& item, bool ignoreIfCached, Complete completion)
{
    TOV_ASSERT_MAIN_THREAD("ZKOSMediaInfoEoesParseer::beginParse");
    complete = std::move(completion);
    file = item;
    // Cleared before the checks below, since completeOnce would otherwise return without calling
    // the new block when a parser is used again.
    m_completed = false;
    // A null item gets the same answer as one that is too small, and the block then receives a
    // null file.
    if (!file || file->fileSize() < kMinimumMediaFileSize) {
        completeOnce(parserError(kFileSizeTooSmallReason));
        return std::nullopt;
    }
    auto type = file->fileType();
    if (type != ZKFileEoesTypeVideo && type != ZKFileEoesTypeAudio) {
        completeOnce(parserError(kNotMediaReason));
        return std::nullopt;
    }
    // Audio has nothing to read here: its answer is at once.
    if ((ignoreIfCached && detectIfHaveCached()) || type == ZKFileEoesTypeAudio) {
        completeOnce(std::nullopt);
        return std::nullopt;
    }
    // A path tells the caller to go on; the early exits above have already answered and return
    // nothing.
    return file->filePath;
}

ZKOSMediaInfoEoesParseer::VideoProbe ZKOSMediaInfoEoesParseer::probeVideoAtPath(const std::string& path)
{
    auto asset = tov::Asset::createWithURL(path);
    VideoProbe probe;
    probe.durationMilliseconds = durationMillisecondsForTime(asset->duration());
    auto tracks = asset->tracksWithMediaType(tov::MediaType::Video);
    // Without a video track the size stays unset, and fetchThumbnailWithProbe then leaves the
    // item's size as it was.
    if (!tracks.empty())
        probe.naturalSize = tracks.front()->naturalSize;
    return probe;
}

int64_t ZKOSMediaInfoEoesParseer::durationMillisecondsForTime(const tov::MediaTime& duration)
{
    // Also keeps a zero timescale away from the division below. 500 is what the formula gives for
    // zero whole seconds, and it passes the duration test in detectIfHaveCached.
    if (!duration.isValid() || duration.timescale == 0 || duration.isIndefinite() || duration.isPositiveInfinity() || duration.isNegativeInfinity())
        return 500;
    // Integer division drops the fraction, then half a second is added. A value of 7740 at
    // timescale 600 is 12.9 seconds: 12 whole seconds, so 12500 milliseconds.
    int64_t wholeSeconds = duration.value / duration.timescale;
    return static_cast<int64_t>((static_cast<double>(wholeSeconds) + 0.5) * 1000);
}

void ZKOSMediaInfoEoesParseer::fetchThumbnailWithProbe(const VideoProbe& probe)
{
    if (m_completed || !file)
        return;
    file->setMediaDuration(probe.durationMilliseconds);
    if (probe.naturalSize)
        file->setVideoSize(*probe.naturalSize);

    auto request = tov::ThumbnailRequest::create(file->fileURL, ThumbnailOperation::kThumbnailSize, tov::Screen::main().scale());
    auto self = shared_from_this();
    // Shared by repeated calls of the handler. exchange returns the former value, so exactly one
    // call sees false and becomes the first, whichever thread it comes on.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    tov::ThumbnailGenerator::sharedGenerator()->generateRepresentationsForRequest(request,
        [self, answered](std::shared_ptr<tov::ThumbnailRepresentation> representation, tov::ThumbnailRepresentationType, std::optional<tov::Error> error) {
            auto image = representation && !error ? representation->image : nullptr;
            bool first = !answered->exchange(true);
            tov::dispatchAsyncMain([self, image, first] {
                // A picture that comes after the time-out is still kept.
                if (image)
                    self->file->setComputedThumbnail(image);
                // The first update answers, even one that carries an error.
                if (first)
                    self->completeOnce(std::nullopt);
            });
        });
    // The timer's block holds the parser and the parser holds the timer. completeOnce breaks this
    // cycle by resetting the timer, whether the picture or the time-out comes first.
    if (!m_completed)
        timeOutTimer = tov::Timer::scheduledTimer(kTimeOutSeconds, false, [self](tov::Timer& timer) { self->parsingTimeout(timer); });
}

void ZKOSMediaInfoEoesParseer::parsingTimeout(tov::Timer&)
{
    // The duration and size stored before the request stay on the item even though the answer is
    // an error.
    completeOnce(parserError(kTimeOutReason));
}

bool ZKOSMediaInfoEoesParseer::detectIfHaveCached() const
{
    if (!file)
        return false;
    switch (file->fileType()) {
    case ZKFileEoesTypeVideo: {
        auto size = file->videoSize();
        // One non-zero dimension is enough, but the thumbnail is required: a video that timed out
        // without a picture is read again even when cached items are to be skipped.
        return (size.width != 0 || size.height != 0) && file->mediaDuration() >= 1 && file->computedThumbnail();
    }
    case ZKFileEoesTypeAudio:
        return file->mediaDuration() > 0;
    default:
        return false;
    }
}

void ZKOSMediaInfoEoesParseer::completeOnce(std::optional<tov::Error> error)
{
    if (m_completed)
        return;
    // Set before the block runs, so a further call to completeOnce from inside it returns at once.
    m_completed = true;
    if (timeOutTimer) {
        timeOutTimer->invalidate();
        timeOutTimer.reset();
    }
    if (complete) {
        // Moved out first: the block may drop the parser's owner.
        auto block = std::move(complete);
        complete = nullptr;
        // file stays set after the answer, because a picture that arrives later is still stored on
        // it.
        block(file, std::move(error));
    }
}
