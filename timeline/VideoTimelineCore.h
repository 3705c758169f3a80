#pragma once

// The timeline view both families share: it owns the video's players, the 0.01 s
// playback tick with looping at the trim end, the seeking policy (tolerance grows
// with the jump while scrubbing, exact for jumps that must land), the scrub sound on
// two extra players (which decode no pictures), and the reports to the screen.
// Everything visual lies in its container. Main thread only. A scheduled tick keeps
// the view alive until stop.

#include "timeline/TimelineFamily.h"
#include "timeline/TimelineTrimRange.h"

#include "platform/media/Asset.h"
#include "platform/media/Player.h"
#include "platform/ui/View.h"

#include <memory>

namespace tov {
class Timer;
}

class TimelineContainerCore;

class VideoTimelineCore : public tov::View {
public:
    struct EndCheck {
        bool reachedEnd { false };
        bool restartFromTrimStart { false };
        bool restartFromZero { false };
    };

    const TimelineFamily& family() const { return m_family; }

    std::shared_ptr<tov::Asset> asset;
    const std::shared_ptr<tov::Player>& player() const { return m_player; }
    void setPlayer(std::shared_ptr<tov::Player> player) { m_player = std::move(player); }
    bool repeatOn { false };
    bool trimEnabled { false };
    // Written by the play-head line each time its position changes.
    double currentTime { 0 };
    double duration { 0 };
    std::shared_ptr<tov::Player> audioPlayer;
    std::shared_ptr<tov::Player> audioPlayer2;
    const std::shared_ptr<TimelineContainerCore>& timelineView() const { return m_timelineView; }
    double previousSeektime { 0 };
    // When each scrub-sound player last started (main loop clock).
    double scrubed1 { 0 };
    double scrubed2 { 0 };
    bool canScrub1 { true };
    bool canScrub2 { true };
    // Null until play schedules the tick.
    std::shared_ptr<tov::Timer> playerTimer;
    bool playing { false };
    bool reachFlg { false };

    // An absent asset, or one without a positive duration, changes nothing.
    void newWithAsset(const std::shared_ptr<tov::Asset>& asset);
    void setTrimIsEnabled(bool enabled);
    void setTrimmerIsHidden(bool hidden);
    // With animate true nothing happens.
    void moveToAnimate(double time, bool animate);
    void seekTo(double time, bool scrubbing);
    void seekExactlyTo(double time, bool scrubbing);
    void scrubAudio();
    // Keeps exactly one tick timer, also when called while playing.
    void play();
    void stop();
    void playerTimerAction(tov::Timer& timer);
    EndCheck playbackEndCheck(double time) const;
    static tov::Size scaleSizeToHeight(double width, double height, double targetHeight);

    // The reports, sent to the family's receiver when there is one.
    virtual void sendVideoTimelineStopped() = 0;
    virtual void sendVideoTimelineMoved() = 0;
    virtual void sendVideoTimelineTrimChanged() = 0;
    virtual bool hasPlayStatusReceiver() const = 0;
    // Places the label band over the container (trim family only).
    virtual void layoutLabelBand() { }

    void layoutSubviews() override;

protected:
    VideoTimelineCore(const TimelineFamily& family, std::shared_ptr<TimelineContainerCore> container);
    // Links the parts back to this view; create() runs it once the view is shared.
    void setUp();
    TimelineTrimRange containerTrim() const;

private:
    void startScrubPiece(int which);

    const TimelineFamily& m_family;
    std::shared_ptr<tov::Player> m_player;
    const std::shared_ptr<TimelineContainerCore> m_timelineView;
};
