/*
 * Holds one platform player at a time and turns what it observes on it into a play state, a load
 * state and handler calls. A new URL passes through release(), which takes the old player apart,
 * and prepare(), which builds and wires the next; the view, volume, mute and scaling mode outlive
 * that change. Both states go through setters that drop repeats, except that release() puts the
 * load state back silently.
 */
#include "platform/mediakit/VideoPlayerManager.h"

#include "platform/foundation/DispatchQueue.h"

namespace tov {

namespace {

// The play-time handler's pace: a progress bar needs no more than ten steps a second.
constexpr double kTimeInterval = 0.1;

VideoGravity gravityFor(VideoPlayerScalingMode mode)
{
    switch (mode) {
    case VideoPlayerScalingMode::AspectFill:
        return VideoGravity::ResizeAspectFill;
    case VideoPlayerScalingMode::Fill:
        return VideoGravity::Resize;
    // None lands here together with AspectFit: the whole picture is fitted with its proportions
    // kept.
    default:
        return VideoGravity::ResizeAspect;
    }
}

} // namespace

// prepare() takes weak_from_this() for its callbacks, so a shared pointer must own the manager
// first; the constructor therefore wires nothing.
std::shared_ptr<VideoPlayerManager> VideoPlayerManager::create() { return std::shared_ptr<VideoPlayerManager>(new VideoPlayerManager()); }

VideoPlayerManager::VideoPlayerManager()
    : m_view(PlayerView::create())
{
    m_view->setBackgroundColor(Color::black());
}

VideoPlayerManager::~VideoPlayerManager() { release(); }

void VideoPlayerManager::setAssetURL(const std::string& url)
{
    // The same URL is not filtered out: setting it again loads it anew. An empty one ends after
    // the release, with no player in the view and the load state Unknown.
    release();
    m_assetURL = url;
    if (!url.empty())
        prepare();
}

void VideoPlayerManager::prepare()
{
    m_player = Player::createWithURL(m_assetURL);
    // Volume and mute live in the manager, so values set while there was no player still reach the
    // next one.
    m_player->setVolume(m_volume);
    m_player->setMuted(m_muted);
    m_player->actionAtItemEnd = PlayerActionAtItemEnd::Pause;
    m_view->setPlayer(m_player);
    m_view->playerLayer()->setVideoGravity(gravityFor(m_scalingMode));
    // The manager owns these observations, so their callbacks hold it weakly; a strong capture
    // could keep it alive through its own members.
    std::weak_ptr<VideoPlayerManager> weakSelf = weak_from_this();
    m_statusObservation = m_player->currentItem()->observe("status", [weakSelf](const std::string&) {
        if (auto self = weakSelf.lock())
            self->itemStatusChanged();
    });
    m_timeControlObservation = m_player->observe("timeControlStatus", [weakSelf](const std::string&) {
        if (auto self = weakSelf.lock())
            self->timeControlChanged();
    });
    m_endObservation = NotificationCenter::defaultCenter()->addObserverForName(kPlayerItemDidPlayToEndTimeNotification, m_player->currentItem().get(), [weakSelf](const Notification&) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // The state turns Paused before the end is announced, so a handler that calls replay()
        // gets a real change back to Playing.
        self->setPlayState(VideoPlayerPlaybackState::Paused);
        if (self->playerDidToEnd)
            self->playerDidToEnd();
    });
    m_timeObserver = m_player->addPeriodicTimeObserverForInterval(MediaTime::makeWithSeconds(kTimeInterval, 600), DispatchQueue::main(), [weakSelf](MediaTime) {
        auto self = weakSelf.lock();
        if (self && self->playerPlayTimeChanged)
            self->playerPlayTimeChanged(self->currentTime(), self->totalTime());
    });
    setLoadState(VideoPlayerLoadStatePrepare);
    if (playerPrepareToPlay)
        playerPrepareToPlay(m_assetURL);
    if (shouldAutoPlay)
        play();
}

void VideoPlayerManager::release()
{
    if (m_player) {
        m_player->pause();
        // The observer must come off the player that issued it, so this happens before m_player is
        // dropped.
        if (m_timeObserver)
            m_player->removeTimeObserver(m_timeObserver);
    }
    m_timeObserver.reset();
    m_statusObservation.reset();
    m_timeControlObservation.reset();
    m_endObservation.reset();
    m_view->setPlayer(nullptr);
    m_player.reset();
    // Written directly, so no load state handler runs during teardown, the destructor's included.
    m_loadState = VideoPlayerLoadStateUnknown;
}

void VideoPlayerManager::itemStatusChanged()
{
    auto item = playerItem();
    if (!item)
        return;
    if (item->status() == PlayerItemStatus::ReadyToPlay) {
        setLoadState(VideoPlayerLoadStatePlayable);
        if (playerReadyToPlay)
            playerReadyToPlay(m_assetURL);
    } else if (item->status() == PlayerItemStatus::Failed) {
        // The state changes before the error is handed over, and an item without an error reports
        // the state alone.
        setPlayState(VideoPlayerPlaybackState::Failed);
        if (playerPlayFailed && item->error())
            playerPlayFailed(*item->error());
    }
}

void VideoPlayerManager::timeControlChanged()
{
    if (!m_player || !isPreparedToPlay())
        return;
    // Ready comes first (4); afterwards waiting reads stalled and playing again reads
    // likely to keep up.
    if (m_player->timeControlStatus() == PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate && m_loadState != VideoPlayerLoadStatePlayable)
        setLoadState(VideoPlayerLoadStateStalled);
    else if (m_player->timeControlStatus() == PlayerTimeControlStatus::Playing)
        setLoadState(VideoPlayerLoadStatePlaythroughOK);
}

void VideoPlayerManager::play()
{
    if (!m_player)
        return;
    m_player->play();
    // Playing records the request: isPlaying() is already true while the player still waits for
    // data.
    setPlayState(VideoPlayerPlaybackState::Playing);
}

void VideoPlayerManager::pause()
{
    if (!m_player)
        return;
    m_player->pause();
    setPlayState(VideoPlayerPlaybackState::Paused);
}

void VideoPlayerManager::replay()
{
    if (!m_player)
        return;
    std::weak_ptr<VideoPlayerManager> weakSelf = weak_from_this();
    // Playing waits for the seek's completion, so a clip that has ended starts from zero, not from
    // its end. If stop() comes in between, play() finds no player and returns.
    seekToTime(0, [weakSelf](bool) {
        if (auto self = weakSelf.lock())
            self->play();
    });
}

void VideoPlayerManager::stop()
{
    release();
    setPlayState(VideoPlayerPlaybackState::Stopped);
}

void VideoPlayerManager::seekToTime(double seconds, std::function<void(bool)> completion)
{
    // Without a player the completion still runs, at once and with false, so a caller waiting for
    // it is not left hanging.
    if (!m_player) {
        if (completion)
            completion(false);
        return;
    }
    // Zero tolerances ask for the exact time, not a nearby frame that is quicker to reach.
    m_player->seekToTimeToleranceBeforeToleranceAfter(MediaTime::makeWithSeconds(seconds, 600), MediaTime::zero(), MediaTime::zero(), std::move(completion));
}

void VideoPlayerManager::setScalingMode(VideoPlayerScalingMode mode)
{
    m_scalingMode = mode;
    m_view->playerLayer()->setVideoGravity(gravityFor(mode));
}

double VideoPlayerManager::currentTime() const { return m_player ? m_player->currentTime().seconds() : 0; }

double VideoPlayerManager::totalTime() const
{
    auto item = playerItem();
    // A duration that is not numeric, such as a live stream's, reads as 0.
    return item && item->duration().isNumeric() ? item->duration().seconds() : 0;
}

float VideoPlayerManager::volume() const { return m_volume; }

void VideoPlayerManager::setVolume(float volume)
{
    m_volume = volume;
    if (m_player)
        m_player->setVolume(volume);
}

bool VideoPlayerManager::isMuted() const { return m_muted; }

void VideoPlayerManager::setMuted(bool muted)
{
    m_muted = muted;
    if (m_player)
        m_player->setMuted(muted);
}

void VideoPlayerManager::setPlayState(VideoPlayerPlaybackState state)
{
    if (state == m_playState)
        return;
    // Stored before the handler runs, so a handler asking isPlaying() gets the new answer; the
    // standard control view relies on this when it starts its hide timer.
    m_playState = state;
    if (playerPlayStateChanged)
        playerPlayStateChanged(state);
}

void VideoPlayerManager::setLoadState(uint32_t state)
{
    if (state == m_loadState)
        return;
    m_loadState = state;
    if (playerLoadStateChanged)
        playerLoadStateChanged(state);
}

} // namespace tov
