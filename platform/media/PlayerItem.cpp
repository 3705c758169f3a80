/*
 * Turns a loaded asset into what a player needs: the streams to play, the upright size, the
 * duration and the switchable tracks. Creating an item starts the load, whose completion hops to
 * the main queue and settles the status as ready or failed. Observers of the status hear of it
 * first, then the player. Time queries, seeks and track switches go to the player through a weak
 * pointer; without one, a stored start time stands in.
 */
#include "platform/media/PlayerItem.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/MediaError.h"
#include "platform/media/Player.h"

#include <cmath>

namespace tov {

std::shared_ptr<PlayerItem> PlayerItem::create(std::shared_ptr<Asset> asset)
{
    // Loading starts only once a shared_ptr owns the item: inside the constructor weak_from_this()
    // would still be empty and the load could not find its way back.
    auto item = std::shared_ptr<PlayerItem>(new PlayerItem(std::move(asset)));
    item->startLoading();
    return item;
}

std::shared_ptr<PlayerItem> PlayerItem::createWithURL(const std::string& url) { return create(Asset::createWithURL(url)); }

PlayerItem::PlayerItem(std::shared_ptr<Asset> asset)
    : m_asset(std::move(asset))
{
}

void PlayerItem::startLoading()
{
    // Held weakly, so a pending load does not keep the item alive; if it is gone by then, the
    // result is dropped.
    std::weak_ptr<PlayerItem> weakSelf = weak_from_this();
    m_asset->loadValuesAsynchronouslyForKeys({ "duration", "tracks", "playable" }, [weakSelf] {
        DispatchQueue::main()->async([weakSelf] {
            if (auto self = weakSelf.lock())
                self->didLoad();
        });
    });
}

void PlayerItem::didLoad()
{
    // The status leaves Unknown once, so a repeated call cannot append the tracks twice or notify
    // again.
    if (m_status != PlayerItemStatus::Unknown)
        return;
    if (auto error = m_asset->loadError()) {
        m_error = *error;
        m_status = PlayerItemStatus::Failed;
    } else {
        auto video = m_asset->tracksWithMediaType(MediaType::Video);
        auto audio = m_asset->tracksWithMediaType(MediaType::Audio);
        // A composition's tracks of empty time have nothing to play.
        std::erase_if(video, [](const auto& track) { return !track->hasMedia(); });
        std::erase_if(audio, [](const auto& track) { return !track->hasMedia(); });
        if (video.empty() && audio.empty()) {
            m_error = makeMediaError(kMediaErrorFileFormatNotRecognized, "The file has nothing to play", m_asset->path());
            m_status = PlayerItemStatus::Failed;
        } else {
            if (!video.empty() && m_asset->isComposition()) {
                // Played through the compositor: pictures come upright at the render size.
                m_videoStream = 0;
                VideoComposition composition = videoComposition.value_or(VideoComposition::videoCompositionWithPropertiesOfAsset(m_asset));
                m_presentationSize = { std::round(composition.renderSize.width), std::round(composition.renderSize.height) };
            } else if (!video.empty()) {
                m_videoStream = video.front()->streamIndex;
                m_transform = video.front()->preferredTransform;
                // A quarter turn makes 1920x1080 into 1080x1920; abs drops a negative sign and
                // round a fraction left by the transform.
                Rect box = m_transform.apply(Rect { { 0, 0 }, video.front()->naturalSize });
                m_presentationSize = { std::round(std::abs(box.size.width)), std::round(std::abs(box.size.height)) };
            }
            // For a composition, 0 is enough to make hasAudio() true.
            if (!audio.empty())
                m_audioStream = m_asset->isComposition() ? 0 : audio.front()->streamIndex;
            m_duration = m_asset->duration();
            for (const auto& track : m_asset->tracks())
                m_tracks.push_back(std::make_shared<PlayerItemTrack>(track, weak_from_this()));
            // Set after the other fields, so whoever sees ReadyToPlay finds them filled in.
            m_status = PlayerItemStatus::ReadyToPlay;
        }
    }
    // The strong reference keeps the player alive while status observers run.
    auto player = m_player.lock();
    didChangeValueForKey("status");
    if (player)
        player->itemDidLoad(shared_from_this());
}

namespace {

// A kind of track is off only when the item has tracks of that kind and every one of
// them is disabled.
bool anyEnabled(const std::vector<std::shared_ptr<PlayerItemTrack>>& tracks, MediaType type)
{
    bool any = false;
    for (const auto& track : tracks) {
        if (track->assetTrack()->mediaType != type)
            continue;
        if (track->isEnabled())
            return true;
        any = true;
    }
    // With no track of the kind the answer is true, so also before the item is ready. Two audio
    // tracks with one disabled give true, both disabled give false.
    return !any;
}

} // namespace

bool PlayerItem::isAudioEnabled() const { return anyEnabled(m_tracks, MediaType::Audio); }

bool PlayerItem::isVideoEnabled() const { return anyEnabled(m_tracks, MediaType::Video); }

void PlayerItem::trackEnabledDidChange()
{
    if (auto player = m_player.lock())
        player->itemTrackEnabledDidChange(shared_from_this());
}

MediaTime PlayerItem::currentTime() const
{
    if (auto player = m_player.lock())
        return player->currentTime();
    return m_startTime;
}

void PlayerItem::seekToTime(MediaTime time, std::function<void(bool)> completion)
{
    if (auto player = m_player.lock()) {
        player->seekToTimeToleranceBeforeToleranceAfter(time, MediaTime::zero(), MediaTime::zero(), std::move(completion));
        return;
    }
    // The completion is queued, so it runs after this call has returned, and always gets true.
    m_startTime = time;
    if (completion)
        DispatchQueue::main()->async([completion = std::move(completion)] { completion(true); });
}

} // namespace tov
