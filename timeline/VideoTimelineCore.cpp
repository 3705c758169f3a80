#include "timeline/VideoTimelineCore.h"

#include "platform/foundation/MainThread.h"
#include "timeline/CenterLineCore.h"
#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/TrimRangeCore.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/PlayerItem.h"

#include <cmath>

using namespace tov;

namespace {

// Seek times are hundredths of a second.
constexpr int32_t kSeekTimescale = 100;
// A scrub piece starts only when the other player started longer ago than this, and
// plays this long.
constexpr double kScrubGate = 0.16;
constexpr double kScrubPieceLength = 0.22;
constexpr double kTickInterval = 0.01;

// A scrub-sound player on its own item of the asset. It is only heard, so its item's
// video tracks are switched off as the item becomes ready, before the player starts
// decoding: full-size pictures nobody sees, decoded at every scrub, would take the
// cores and the memory the strip's thumbnails need.
std::shared_ptr<Player> makeScrubPlayer(const std::shared_ptr<Asset>& asset)
{
    auto item = PlayerItem::create(asset);
    auto player = Player::createWithPlayerItem(item);
    player->setVolume(1.0f);
    std::weak_ptr<PlayerItem> weakItem = item;
    item->addObserver(player, "status", [weakItem](const std::string&) {
        auto item = weakItem.lock();
        if (!item || item->status() != PlayerItemStatus::ReadyToPlay)
            return;
        for (const auto& track : item->tracks()) {
            if (track->assetTrack()->mediaType == MediaType::Video)
                track->setEnabled(false);
        }
    });
    return player;
}

}

VideoTimelineCore::VideoTimelineCore(const TimelineFamily& family, std::shared_ptr<TimelineContainerCore> container)
    : m_family(family)
    , m_timelineView(std::move(container))
{
    const double now = RunLoop::main().now();
    scrubed1 = now;
    scrubed2 = now;
    addSubview(m_timelineView);
}

void VideoTimelineCore::setUp()
{
    auto self = std::static_pointer_cast<VideoTimelineCore>(shared_from_this());
    m_timelineView->mainView = self;
    m_timelineView->centerLine()->mainView = self;
    m_timelineView->strip().mainView = self;
    m_timelineView->trimView().mainView = self;
}

void VideoTimelineCore::layoutSubviews()
{
    View::layoutSubviews();
    // A new size lays the container out again (and loads a strip that waited for a
    // width); the screens only call the layout themselves after loading an asset.
    if (bounds().size != m_timelineView->laidOutForSize())
        m_timelineView->layoutContainer();
}

void VideoTimelineCore::newWithAsset(const std::shared_ptr<Asset>& newAsset)
{
    TOV_ASSERT_MAIN_THREAD("VideoTimelineCore::newWithAsset");
    if (!newAsset)
        return;
    const MediaTime assetDuration = newAsset->duration();
    if (!assetDuration.isValid() || !(assetDuration.seconds() > 0))
        return;
    asset = newAsset;
    duration = assetDuration.seconds();
    m_player = Player::createWithPlayerItem(PlayerItem::create(asset));
    audioPlayer = makeScrubPlayer(asset);
    audioPlayer2 = makeScrubPlayer(asset);
    m_timelineView->reloadForAsset();
}

void VideoTimelineCore::setTrimIsEnabled(bool enabled)
{
    TOV_ASSERT_MAIN_THREAD("VideoTimelineCore::setTrimIsEnabled");
    trimEnabled = enabled;
    m_timelineView->setTrimEnabled(enabled);
}

void VideoTimelineCore::setTrimmerIsHidden(bool hidden)
{
    m_timelineView->setTrimmerVisible(!hidden);
}

TimelineTrimRange VideoTimelineCore::containerTrim() const
{
    return m_timelineView->currentTrim();
}

void VideoTimelineCore::moveToAnimate(double time, bool animate)
{
    if (animate)
        return;
    seekExactlyTo(time, false);
    m_timelineView->movePlayhead(time, true);
}

void VideoTimelineCore::seekTo(double time, bool scrubbing)
{
    TOV_ASSERT_MAIN_THREAD("VideoTimelineCore::seekTo");
    // The further the play-head jumped since the last request, the looser the seek:
    // fast scrubbing gets quick nearby frames, slow scrubbing precise ones.
    const MediaTime tolerance = MediaTime::makeWithSeconds(std::fabs(time - previousSeektime), kSeekTimescale);
    if (m_player)
        m_player->seekToTimeToleranceBeforeToleranceAfter(MediaTime::makeWithSeconds(time, kSeekTimescale), tolerance, tolerance);
    previousSeektime = time;
    if (scrubbing)
        scrubAudio();
}

void VideoTimelineCore::seekExactlyTo(double time, bool scrubbing)
{
    TOV_ASSERT_MAIN_THREAD("VideoTimelineCore::seekExactlyTo");
    previousSeektime = time;
    seekTo(time, scrubbing);
}

void VideoTimelineCore::scrubAudio()
{
    // The scrub players come with an asset; a player installed without one scrubs
    // silently.
    if (!m_player || !audioPlayer || !audioPlayer2)
        return;
    const double now = RunLoop::main().now();
    if (now - scrubed2 > kScrubGate && canScrub1) {
        canScrub1 = false;
        scrubed1 = now;
        auto self = std::static_pointer_cast<VideoTimelineCore>(shared_from_this());
        DispatchQueue::main()->async([self] { self->startScrubPiece(1); });
    }
    if (now - scrubed1 > kScrubGate && canScrub2) {
        canScrub2 = false;
        scrubed2 = now;
        auto self = std::static_pointer_cast<VideoTimelineCore>(shared_from_this());
        DispatchQueue::main()->async([self] { self->startScrubPiece(2); });
    }
}

void VideoTimelineCore::startScrubPiece(int which)
{
    std::shared_ptr<Player> piecePlayer = which == 1 ? audioPlayer : audioPlayer2;
    bool& free = which == 1 ? canScrub1 : canScrub2;
    if (!piecePlayer || !m_player) {
        free = true;
        return;
    }
    if (piecePlayer->rate() != 0) {
        piecePlayer->pause();
        free = true;
        return;
    }
    piecePlayer->seekToTime(m_player->currentTime());
    piecePlayer->play();
    auto self = std::static_pointer_cast<VideoTimelineCore>(shared_from_this());
    DispatchQueue::main()->after(kScrubPieceLength, [self, piecePlayer, which] {
        piecePlayer->pause();
        if (self->m_player)
            piecePlayer->seekToTime(self->m_player->currentTime());
        (which == 1 ? self->canScrub1 : self->canScrub2) = true;
    });
}

VideoTimelineCore::EndCheck VideoTimelineCore::playbackEndCheck(double time) const
{
    EndCheck check;
    if (!asset)
        return check;
    const double assetDuration = asset->duration().seconds();
    const TimelineTrimRange trim = containerTrim();
    const bool trimEndReached = trimEnabled && trim.end <= time && !m_timelineView->manualScrolledAfterEnd;
    if (time < assetDuration) {
        check.reachedEnd = trimEndReached;
        check.restartFromTrimStart = trimEndReached;
        return check;
    }
    check.reachedEnd = true;
    check.restartFromZero = true;
    check.restartFromTrimStart = trimEndReached && trim.end >= assetDuration;
    return check;
}

void VideoTimelineCore::play()
{
    TOV_ASSERT_MAIN_THREAD("VideoTimelineCore::play");
    if (!asset)
        return;
    const EndCheck check = playbackEndCheck(m_timelineView->centerLine()->currentTime);
    if (check.restartFromTrimStart) {
        seekExactlyTo(containerTrim().start, false);
        m_timelineView->manualScrolledAfterEnd = false;
    } else if (check.restartFromZero) {
        seekExactlyTo(0, false);
        m_timelineView->manualScrolledAfterEnd = false;
    }
    if (m_player)
        m_player->play();
    // Never two ticks: a second play replaces the running one.
    if (playerTimer)
        playerTimer->invalidate();
    // The tick keeps the view alive until stop, as a scheduled timer holds its target.
    auto self = std::static_pointer_cast<VideoTimelineCore>(shared_from_this());
    playerTimer = Timer::scheduledTimer(kTickInterval, true, [self](Timer& timer) { self->playerTimerAction(timer); });
    playing = true;
}

void VideoTimelineCore::stop()
{
    TOV_ASSERT_MAIN_THREAD("VideoTimelineCore::stop");
    playing = false;
    if (!asset || !m_player)
        return;
    m_player->pause();
    if (playerTimer)
        playerTimer->invalidate();
    sendVideoTimelineStopped();
}

void VideoTimelineCore::playerTimerAction(Timer&)
{
    if (!m_player)
        return;
    const double time = m_player->currentTime().seconds();
    const double start = containerTrim().start;
    const EndCheck check = playbackEndCheck(time);
    auto& container = *m_timelineView;
    if (container.isUserInteracting()) {
        // Resumes by itself on the first tick after the finger, where it scrubbed to.
        if (m_player->rate() != 0)
            m_player->pause();
        return;
    }
    if (check.reachedEnd) {
        if (repeatOn && check.restartFromTrimStart) {
            if (m_player->rate() != 0)
                m_player->pause();
            seekExactlyTo(start, false);
            reachFlg = true;
            container.movePlayhead(start, false);
            container.manualScrolledAfterEnd = false;
        } else {
            stop();
            container.movePlayhead(time, false);
            container.manualScrolledAfterEnd = false;
        }
        return;
    }
    if (container.animating)
        return;
    container.movePlayhead(time, false);
    // A player waiting for data is left alone.
    if (m_player->timeControlStatus() == PlayerTimeControlStatus::Paused)
        m_player->play();
    if (reachFlg) {
        sendVideoTimelineMoved();
        reachFlg = false;
    }
}

Size VideoTimelineCore::scaleSizeToHeight(double width, double height, double targetHeight)
{
    return { width / height * targetHeight, targetHeight };
}
