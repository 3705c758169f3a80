/*
 * Plays one item at a time, driven by tick(), which a repeating timer and the decoder's wake-ups
 * bring about. A tick settles a pending seek, takes the media time from the sound at rate 1 or
 * from an anchored clock otherwise, shows the due picture, calls the observers and looks for the
 * end. When pictures or sound run out, the clock stops in a waiting state until canResume()
 * agrees. The player's state has no lock and belongs to the main thread; the decoder's callback
 * only posts to the main queue.
 */
#include "platform/media/Player.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/AudioStream.h"
#include "platform/media/VideoOrientation.h"
#include "platform/media/ffmpeg/ImageMaker.h"
#include "platform/media/ffmpeg/PlaybackDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tov {

namespace {

// The tick: as often as a screen refreshes, so every picture of a 60 fps video can show.
constexpr double kTickInterval = 1.0 / 60.0;
// Sound buffered before playback starts or goes on after waiting: a tenth of a
// second rides out the decode thread's hiccups without a noticeable delay.
constexpr int kResumeAudioFrames = AudioOutput::kSampleRate / 10;
// Pictures are due when the clock reaches their time, give or take rounding.
constexpr double kDueSlack = 1e-4;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A negative tolerance counts as 0. Infinite, indefinite and invalid ones all become infinity, so
// an invalid tolerance sets no limit.
double toleranceSeconds(const MediaTime& tolerance)
{
    if (tolerance.isNumeric())
        return std::max(0.0, tolerance.seconds());
    return kInfinity;
}

} // namespace

std::shared_ptr<Player> Player::create() { return std::shared_ptr<Player>(new Player()); }

std::shared_ptr<Player> Player::createWithPlayerItem(std::shared_ptr<PlayerItem> item)
{
    auto player = create();
    player->replaceCurrentItemWithPlayerItem(std::move(item));
    return player;
}

std::shared_ptr<Player> Player::createWithURL(const std::string& url) { return createWithPlayerItem(PlayerItem::createWithURL(url)); }

Player::~Player()
{
    if (m_timer)
        m_timer->invalidate();
    stopDecoding();
}

PlayerStatus Player::status() const
{
    if (!m_item)
        return PlayerStatus::Unknown;
    // The cast needs both status enums to give the same numbers to the same states.
    return PlayerStatus(int(m_item->status()));
}

std::optional<Error> Player::error() const
{
    if (!m_item)
        return std::nullopt;
    return m_item->error();
}

MediaTime Player::currentTime() const
{
    // At the end the time is the item's own duration, so that callers comparing the
    // two (to restart from the beginning) find them equal.
    if (m_item && m_item->duration().isNumeric() && m_time >= durationSeconds())
        return m_item->duration();
    // Reported in steps of 1/600 s: 1.001 s is 600.6 steps and comes out as 601/600.
    return MediaTime::makeWithSeconds(m_time, 600);
}

double Player::durationSeconds() const
{
    if (!m_item)
        return 0;
    MediaTime duration = m_item->duration();
    // With an unknown duration, clamps have no upper limit and the end is not reached by time,
    // only by a decoder failure.
    return duration.isNumeric() ? duration.seconds() : kInfinity;
}

void Player::replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item)
{
    TOV_ASSERT_MAIN_THREAD("Player::replaceCurrentItemWithPlayerItem");
    if (item == m_item)
        return;
    // Taken out now but told of its failure in the last step, so that a completion calling back
    // into the player finds the new item in place.
    auto previousSeek = std::exchange(m_pendingSeek, std::nullopt);
    stopDecoding();
    if (m_item)
        m_item->m_player.reset();
    m_item = std::move(item);
    // An invalid start time has NaN seconds; with 0.0 as the first argument std::max() then
    // returns 0.0.
    m_time = m_item ? std::max(0.0, m_item->m_startTime.seconds()) : 0;
    m_endReached = false;
    m_lastFrameTime = -1;
    m_image = nullptr;
    if (m_item) {
        // The other player has to let go first: its own replace call clears the item's m_player,
        // which would wipe out the link set below.
        if (auto other = m_item->m_player.lock(); other && other.get() != this) {
            logLine("Player: an item can play in one player at a time; it leaves its previous player");
            other->replaceCurrentItemWithPlayerItem(nullptr);
        }
        m_item->m_player = weak_from_this();
        if (m_item->status() == PlayerItemStatus::ReadyToPlay)
            startDecoding();
    }
    m_imageObservers.notify([](int) { return true; });
    if (m_rate != 0) {
        m_waiting = true;
        setTimeControlStatus(PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate);
        scheduleTicks();
    }
    didChangeValueForKey("currentItem");
    if (previousSeek && previousSeek->completion)
        previousSeek->completion(false);
}

void Player::itemDidLoad(const std::shared_ptr<PlayerItem>& item)
{
    if (item != m_item)
        return;
    if (item->status() == PlayerItemStatus::ReadyToPlay)
        startDecoding();
    didChangeValueForKey("status");
}

// Does nothing while a decoder exists, so callers need not check. The audio stream is made first
// because the decoder is given it in its configuration.
void Player::startDecoding()
{
    if (m_decoder || !m_item)
        return;
    m_nullSink = AudioOutput::shared().usesNullSink();
    if (m_item->hasAudio()) {
        m_audio = AudioOutput::shared().createStream();
        m_audio->volume = m_volume;
        m_audio->muted = m_muted || !m_item->isAudioEnabled();
    }
    ff::PlaybackDecoder::Config config;
    config.path = m_item->asset()->path();
    if (m_item->asset()->isComposition()) {
        config.composition = m_item->asset();
        config.videoComposition = m_item->videoComposition;
        config.audioMix = m_item->audioMix;
    } else {
        // The item is ready, so its asset has been probed: the decode thread need not
        // probe the file again (a probe decodes pictures of every stream).
        config.probedStreams = m_item->asset()->probedStreams();
    }
    // Without an enabled video track no picture is decoded at all: the sound plays alone.
    m_playsVideo = m_item->hasVideo() && m_item->isVideoEnabled();
    config.videoStream = m_playsVideo ? m_item->m_videoStream : -1;
    config.audioStream = m_item->m_audioStream;
    config.audio = m_audio;
    const AffineTransform& t = m_item->preferredTransform();
    config.orientation = VideoOrientation::imageOrientation(t);
    // The callback holds the player weakly, so the decoder does not keep its own owner alive. The
    // flag is shared because a posted block can outlive the player.
    std::weak_ptr<Player> weakSelf = weak_from_this();
    auto posted = m_wakePosted;
    config.wake = [weakSelf, posted] {
        // One wake-up on its way is enough: the tick reads everything that is ready.
        if (posted->exchange(true))
            return;
        DispatchQueue::main()->async([weakSelf, posted] {
            // Cleared before the tick: data that becomes ready while the tick runs can then post
            // another wake-up instead of being missed.
            posted->store(false);
            if (auto self = weakSelf.lock())
                self->tick();
        });
    };
    m_decoder = std::make_unique<ff::PlaybackDecoder>(std::move(config));
    m_decoder->setPlaying(m_rate != 0);
    // A new decoder starts with a seek. One asked for while the item was loading keeps its target,
    // tolerances and completion; otherwise it is an exact seek to m_time.
    if (!m_pendingSeek)
        m_pendingSeek = PendingSeek { m_time, 0, 0, {} };
    ++m_generation;
    m_decoder->seek(m_pendingSeek->target, m_pendingSeek->before, m_pendingSeek->after, m_generation);
    scheduleTicks();
}

void Player::stopDecoding()
{
    m_decoder.reset();
    if (m_audio) {
        AudioOutput::shared().removeStream(m_audio);
        m_audio.reset();
    }
}

void Player::scheduleTicks()
{
    if (m_timer && m_timer->isValid())
        return;
    m_timer = Timer::scheduledTimer(kTickInterval, shared_from_this(), &Player::onTimer, true);
}

void Player::setRate(float rate)
{
    TOV_ASSERT_MAIN_THREAD("Player::setRate");
    if (rate == m_rate)
        return;
    if (m_rate != 0)
        tick(); // bring the clock up to now before it changes pace
    m_rate = rate;
    if (m_decoder)
        m_decoder->setPlaying(rate != 0);
    // Sound is paused at a change of rate. tick() lets it go again after the wait, and only at
    // rate 1, so other rates play silent.
    if (m_audio)
        m_audio->setPaused(true);
    if (rate == 0) {
        m_waiting = false;
        setTimeControlStatus(PlayerTimeControlStatus::Paused);
        firePeriodicObservers(true);
    } else {
        m_endReached = false;
        m_waiting = true;
        setTimeControlStatus(PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate);
        firePeriodicObservers(true);
        scheduleTicks();
        tick();
    }
    didChangeValueForKey("rate");
}

void Player::setVolume(float volume)
{
    TOV_ASSERT_MAIN_THREAD("Player::setVolume");
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_audio)
        m_audio->volume = m_volume;
}

void Player::setMuted(bool muted)
{
    TOV_ASSERT_MAIN_THREAD("Player::setMuted");
    m_muted = muted;
    // A stream exists only while there is an item, so m_item needs no check here.
    if (m_audio)
        m_audio->muted = muted || !m_item->isAudioEnabled();
}

void Player::itemTrackEnabledDidChange(const std::shared_ptr<PlayerItem>& item)
{
    if (item != m_item)
        return;
    // The sound keeps flowing (and keeps the clock when it is the master); only what
    // is heard changes, so the picture plays on.
    if (m_audio)
        m_audio->muted = m_muted || !item->isAudioEnabled();
    const bool playsVideo = item->hasVideo() && item->isVideoEnabled();
    if (!m_decoder || playsVideo == m_playsVideo)
        return;
    // The decoder opens its streams once: it starts again where the player stands
    // (a seek on its way keeps its target and completion), with or without pictures.
    if (!m_pendingSeek)
        m_pendingSeek = PendingSeek { m_time, 0, 0, {} };
    stopDecoding();
    if (!playsVideo) {
        m_image = nullptr;
        m_lastFrameTime = -1;
        m_imageObservers.notify([](int) { return true; });
    }
    startDecoding();
    if (m_rate != 0) {
        m_waiting = true;
        setTimeControlStatus(PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate);
    }
}

bool Player::hasVideoDecoder() const { return m_decoder && m_decoder->hasVideoDecoder(); }

int64_t Player::numberOfDecodedVideoFrames() const { return m_decoder ? m_decoder->decodedPictures() : 0; }

bool Player::isAudible() const { return m_audio && !m_audio->muted.load(); }

void Player::seekToTime(MediaTime time, std::function<void(bool)> completion)
{
    TOV_ASSERT_MAIN_THREAD("Player::seekToTime");
    seekToTimeToleranceBeforeToleranceAfter(time, MediaTime::positiveInfinity(), MediaTime::positiveInfinity(), std::move(completion));
}

// With no item or a time that is not numeric, the completion gets false from the main queue, not
// within this call. A newer seek cancels the pending one, whose completion gets false only when
// the new seek is set up. Without a decoder the seek waits for startDecoding().
void Player::seekToTimeToleranceBeforeToleranceAfter(MediaTime time, MediaTime before, MediaTime after, std::function<void(bool)> completion)
{
    TOV_ASSERT_MAIN_THREAD("Player::seekToTimeToleranceBeforeToleranceAfter");
    if (!m_item || !time.isNumeric()) {
        if (completion)
            DispatchQueue::main()->async([completion = std::move(completion)] { completion(false); });
        return;
    }
    auto previous = std::exchange(m_pendingSeek, std::nullopt);
    double target = std::clamp(time.seconds(), 0.0, durationSeconds());
    m_pendingSeek = PendingSeek { target, toleranceSeconds(before), toleranceSeconds(after), std::move(completion) };
    // currentTime() gives the target at once, before the decoder has landed.
    m_time = target;
    m_endReached = false;
    if (m_decoder) {
        ++m_generation;
        m_decoder->seek(target, m_pendingSeek->before, m_pendingSeek->after, m_generation);
    }
    if (m_audio)
        m_audio->setPaused(true);
    if (m_rate != 0) {
        m_waiting = true;
        setTimeControlStatus(PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate);
    }
    scheduleTicks();
    if (previous && previous->completion)
        previous->completion(false);
}

// The sound sets the time only at rate 1 and until its stream has finished; otherwise the anchored
// clock does.
bool Player::audioIsMaster() const { return m_audio && m_rate == 1.0f && !m_audio->isFinished(); }

// Needs a decoder. A failure counts as ready so that tick() can get to its end handling. So does a
// stream that has ended, or a last piece shorter than the threshold would wait for ever.
bool Player::canResume() const
{
    if (m_decoder->failure())
        return true;
    bool video = !m_playsVideo || m_decoder->queuedFrames() > 0 || m_decoder->videoEnded();
    bool audio = !audioIsMaster() || m_audio->bufferedFrames() >= kResumeAudioFrames || m_audio->isEndOfStream();
    return video && audio;
}

// Gives false while there is nothing to land on: no first picture or, for sound alone, no buffered
// sound, with neither the end nor a failure reported. The seek then stays pending for a later
// tick.
bool Player::completePendingSeek(double now)
{
    auto front = m_decoder->front();
    bool failed = m_decoder->failure().has_value();
    if (m_playsVideo) {
        if (!front && !m_decoder->videoEnded() && !failed)
            return false;
    } else if (m_audio && m_audio->bufferedFrames() == 0 && !m_audio->isEndOfStream() && !failed) {
        return false;
    }
    // Moved out before any callback runs, so that a seek started by one is not cleared here.
    PendingSeek seek = std::move(*m_pendingSeek);
    m_pendingSeek.reset();
    // An exact seek keeps its target even if the picture starts earlier: for 1.03 and a picture at
    // 1.00 the time is 1.03. With a tolerance it moves to the picture, 1.00.
    bool exact = seek.before == 0 && seek.after == 0;
    double landed = (!exact && front) ? front->time : seek.target;
    m_time = std::clamp(landed, 0.0, durationSeconds());
    m_lastFrameTime = -1;
    if (front) {
        m_decoder->popFront();
        m_image = front->image;
        m_lastFrameTime = front->time;
        m_lastFrameDuration = front->duration;
        ++m_item->m_presentedFrames;
        m_imageObservers.notify([](int) { return true; });
    }
    anchor(m_time, now);
    if (m_rate != 0) {
        m_waiting = true;
        setTimeControlStatus(PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate);
    }
    firePeriodicObservers(true);
    if (seek.completion)
        seek.completion(true);
    return true;
}

// Pairs a media time with a clock reading. From an anchor at 2.0 s, half a second at rate 2 leads
// to 2.0 + 0.5 × 2 = 3.0 s.
void Player::anchor(double mediaTime, double now)
{
    m_anchorMedia = mediaTime;
    m_anchorClock = now;
}

void Player::tick()
{
    // Keeps the player alive through observer and notification calls.
    auto self = shared_from_this();
    auto stopIdleTimer = [&] {
        if (m_rate == 0 && !m_pendingSeek && m_timer) {
            m_timer->invalidate();
            m_timer.reset();
        }
    };
    if (!m_decoder) {
        // Nothing to tick until an item is ready; startDecoding starts the ticks again.
        if (m_timer)
            m_timer->invalidate();
        m_timer.reset();
        return;
    }
    double now = RunLoop::main().now();
    if (m_pendingSeek && !completePendingSeek(now))
        return;
    // Checked after the seek, so a paused player still shows where a seek landed.
    if (m_rate == 0 || m_endReached)
        return stopIdleTimer();
    if (m_waiting) {
        if (!canResume())
            return;
        m_waiting = false;
        // Time spent waiting must not count as played.
        anchor(m_time, now);
        if (m_audio)
            m_audio->setPaused(!audioIsMaster());
        setTimeControlStatus(PlayerTimeControlStatus::Playing);
    }

    bool master = audioIsMaster();
    double t;
    if (master) {
        // No device draws from the null sink, so the tick consumes the sound up to now.
        if (m_nullSink)
            m_audio->pullUntil(now);
        // NaN leaves the time where it is. Otherwise the output latency is taken off, as played
        // sound is heard later: 5.00 s played with 0.10 s latency gives 4.90 s.
        double played = m_audio->playedSeconds();
        t = std::isnan(played) ? m_time : played - AudioOutput::shared().outputLatency();
    } else {
        t = m_anchorMedia + (now - m_anchorClock) * m_rate;
        if (m_audio)
            m_audio->discardUntil(t); // sound nobody hears must not hold up the decoder
    }
    // Keeps the time from stepping back, for instance when the latency is subtracted just after a
    // wait.
    t = std::max(t, m_time);

    // An empty queue matters only once the last picture has had its full time: one at 1.00 lasting
    // 0.04 s runs out at 1.04, less the slack.
    bool videoStarved = m_playsVideo && m_decoder->queuedFrames() == 0 && !m_decoder->videoEnded() && !m_decoder->failure()
        && (m_lastFrameTime < 0 || t >= m_lastFrameTime + std::max(m_lastFrameDuration, kTickInterval) - kDueSlack);
    bool audioStarved = master && m_audio->bufferedFrames() == 0 && !m_audio->isEndOfStream();
    if (videoStarved || audioStarved) {
        // Waits with the clock stopped where the pictures or the sound ran out.
        if (videoStarved && m_lastFrameTime >= 0)
            t = std::max(m_time, std::min(t, m_lastFrameTime + m_lastFrameDuration));
        m_time = std::min(t, durationSeconds());
        presentDueFrames(m_time);
        m_waiting = true;
        if (m_audio)
            m_audio->setPaused(true);
        setTimeControlStatus(PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate);
        firePeriodicObservers(false);
        return;
    }
    m_time = std::min(t, durationSeconds());
    // Anchored anew on each running tick, so that when the sound ends the clock continues from
    // here without a jump.
    anchor(m_time, now);
    presentDueFrames(m_time);
    firePeriodicObservers(false);

    // Pictures or sound may end before the duration; the clock then runs on to within 1 ms of it.
    // After a failure the time no longer matters, only that the sound is done.
    bool videoDone = !m_playsVideo || m_decoder->videoEnded() || m_decoder->failure();
    bool audioDone = !m_audio || m_audio->isFinished() || !master;
    bool atEnd = m_time >= durationSeconds() - 1e-3 || (m_decoder->failure() && videoDone);
    if (videoDone && audioDone && atEnd)
        reachedEnd();
}

void Player::presentDueFrames(double time)
{
    std::shared_ptr<Image> chosen;
    int64_t skipped = 0;
    while (auto frame = m_decoder->front()) {
        if (frame->time > time + kDueSlack)
            break;
        if (chosen)
            ++skipped;
        chosen = frame->image;
        m_lastFrameTime = frame->time;
        m_lastFrameDuration = frame->duration;
        m_decoder->popFront();
    }
    if (!chosen)
        return;
    m_image = std::move(chosen);
    m_item->m_presentedFrames += 1;
    m_item->m_droppedFrames += skipped;
    m_imageObservers.notify([](int) { return true; });
}

void Player::reachedEnd()
{
    // Set before setRate(0), which calls tick() while the rate is still not 0; the flag makes that
    // tick return early.
    m_endReached = true;
    m_time = durationSeconds();
    // Kept here because observers told by setRate() may replace m_item; the notification has to
    // carry the item that ended.
    auto item = m_item;
    if (actionAtItemEnd != PlayerActionAtItemEnd::None)
        setRate(0);
    if (m_decoder && m_decoder->failure())
        NotificationCenter::defaultCenter()->postNotificationName(kPlayerItemFailedToPlayToEndTimeNotification, item);
    else
        NotificationCenter::defaultCenter()->postNotificationName(kPlayerItemDidPlayToEndTimeNotification, item);
}

void Player::setTimeControlStatus(PlayerTimeControlStatus status)
{
    if (status == m_timeControlStatus)
        return;
    m_timeControlStatus = status;
    didChangeValueForKey("timeControlStatus");
}

std::shared_ptr<void> Player::addPeriodicTimeObserverForInterval(MediaTime interval, std::shared_ptr<DispatchQueue> queue, std::function<void(MediaTime)> block)
{
    TOV_ASSERT_MAIN_THREAD("Player::addPeriodicTimeObserverForInterval");
    auto observer = std::make_shared<PeriodicObserver>();
    // An interval that is not positive and finite falls back to the tick, which also avoids
    // dividing by zero below.
    observer->interval = interval.isNumeric() && interval.seconds() > 0 ? interval.seconds() : kTickInterval;
    observer->queue = queue ? std::move(queue) : DispatchQueue::main();
    observer->block = std::move(block);
    // The first call comes at the next interval mark (or jump, start or stop), not at once.
    observer->lastIndex = int64_t(std::floor(m_time / observer->interval + 1e-9));
    m_timeObservers.push_back(observer);
    return observer;
}

// The token is the observer itself. Erasing it does not reach calls already queued or in a
// snapshot; the removed flag stops those.
void Player::removeTimeObserver(const std::shared_ptr<void>& token)
{
    TOV_ASSERT_MAIN_THREAD("Player::removeTimeObserver");
    auto it = std::find_if(m_timeObservers.begin(), m_timeObservers.end(), [&](const auto& o) { return o.get() == token.get(); });
    if (it == m_timeObservers.end())
        return;
    (*it)->removed = true;
    m_timeObservers.erase(it);
}

void Player::firePeriodicObservers(bool force)
{
    auto snapshot = m_timeObservers;
    MediaTime now = currentTime();
    for (const auto& observer : snapshot) {
        if (observer->removed)
            continue;
        // Counts whole intervals, so marks passed together give one call: with 0.5 s, going from
        // 1.4 to 2.1 moves the index from 2 to 4 and calls once. The small term saves marks that
        // divide just short, as 0.3 / 0.1 does.
        auto index = int64_t(std::floor(m_time / observer->interval + 1e-9));
        if (!force && index == observer->lastIndex)
            continue;
        // A jump, start or stop at the time just reported says nothing new (sound
        // clocks land within rounding of a picture's time).
        if (force && std::abs(observer->lastFired - m_time) < 1e-6)
            continue;
        observer->lastIndex = index;
        observer->lastFired = m_time;
        if (observer->queue->kind() == DispatchQueue::Kind::Main && isMainThread()) {
            observer->block(now);
        } else {
            observer->queue->async([observer, now] {
                if (!observer->removed)
                    observer->block(now);
            });
        }
    }
}

// The block is not given the picture, only told that m_image changed, also when it became null.
void Player::addImageObserver(const std::shared_ptr<void>& owner, std::function<void()> block)
{
    TOV_ASSERT_MAIN_THREAD("Player::addImageObserver");
    m_imageObservers.add(owner, 0, [block = std::move(block)] { block(); });
}

void Player::removeImageObserver(const void* owner) { m_imageObservers.removeAll(owner); }

} // namespace tov
