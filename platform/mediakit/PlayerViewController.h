#pragma once

// The system's full-screen player screen: a player view on black, with playback
// controls over it (Done at the top; the play/pause glyph, a scrubber, the elapsed
// and the remaining time at the bottom). A tap on the picture shows or hides the controls;
// Done pauses and dismisses the screen. Presented modally, full screen.
// Main thread only. The screen holds its player while it shows it; its time
// observer is removed when it leaves for good.

#include "platform/mediakit/PlayerView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace tov {

class Button;
class Label;
class Slider;

class PlayerViewController : public ViewController {
public:
    static std::shared_ptr<PlayerViewController> create();
    ~PlayerViewController() override;
    std::string className() const override { return "PlayerViewController"; }

    const std::shared_ptr<Player>& player() const { return m_player; }
    void setPlayer(std::shared_ptr<Player> player);
    bool showsPlaybackControls() const { return m_showsControls; }
    void setShowsPlaybackControls(bool shows);
    VideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(VideoGravity gravity);
    // Where the picture is, in the screen's view; empty until the video's size is known.
    Rect videoBounds() const;
    bool isReadyForDisplay() const { return m_playerView && m_playerView->playerLayer()->isReadyForDisplay(); }
    // The play/pause button of the bottom bar: selected (the pause glyph) while playing.
    const std::shared_ptr<Button>& playButton() const { return m_playButton; }

    // "m:ss" for elapsed times (negative and unknown read 0:00).
    static std::string formatTime(double seconds);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void didRemoveForGood() override;
    bool prefersStatusBarHidden() const override { return true; }

private:
    PlayerViewController();
    void attachPlayer();
    void detachPlayer();
    void updateControls();
    void togglePlayback();
    void scrubbed();
    void done();

    std::shared_ptr<Player> m_player;
    bool m_showsControls { true };
    bool m_controlsHidden { false };
    VideoGravity m_gravity { VideoGravity::ResizeAspect };
    std::shared_ptr<PlayerView> m_playerView;
    std::shared_ptr<View> m_topBar;
    std::shared_ptr<View> m_bottomBar;
    std::shared_ptr<Button> m_doneButton;
    std::shared_ptr<Button> m_playButton;
    std::shared_ptr<Slider> m_scrubber;
    std::shared_ptr<Label> m_elapsedLabel;
    std::shared_ptr<Label> m_remainingLabel;
    std::shared_ptr<void> m_timeObserver;
    ObserverToken m_rateObservation;
};

} // namespace tov
