/*
 * Draws the playback controls and passes taps and slider moves to the manager, which it reaches
 * through the weakly held controller. Control runs in a loop: a tap asks the manager to play or
 * pause, and the button's glyph changes when the manager's state event comes back. Visibility is
 * kept in m_showing, which the tap handler, the hide timer and reset share.
 */
#include "platform/mediakit/VideoPlayerStandardControlView.h"

#include "platform/mediakit/PlaybackGlyph.h"
#include "platform/mediakit/PlayerViewController.h"
#include "platform/mediakit/VideoPlayerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>

namespace tov {

namespace {

// The play button is a finger-sized target in the middle of the picture.
constexpr double kPlayButtonSide = 56;

}

std::shared_ptr<VideoPlayerStandardControlView> VideoPlayerStandardControlView::create(const Rect& frame)
{
    auto view = View::make<VideoPlayerStandardControlView>(frame);
    // build() needs shared_from_this(), which does not work inside a constructor, so it runs once
    // the view has its owner.
    view->build();
    return view;
}

VideoPlayerStandardControlView::VideoPlayerStandardControlView() = default;

std::shared_ptr<VideoPlayerManager> VideoPlayerStandardControlView::manager() const
{
    auto controller = player.lock();
    return controller ? controller->currentPlayerManager() : nullptr;
}

void VideoPlayerStandardControlView::build()
{
    std::weak_ptr<VideoPlayerStandardControlView> weakSelf = std::static_pointer_cast<VideoPlayerStandardControlView>(shared_from_this());
    m_playButton = Button::buttonWithType(ButtonType::Custom);
    m_playButton->setImage(PlaybackGlyph::image(PlaybackGlyphKind::Play, kPlayButtonSide), ControlStateNormal);
    m_playButton->setImage(PlaybackGlyph::image(PlaybackGlyphKind::Pause, kPlayButtonSide), ControlStateSelected);
    m_playButton->accessibilityIdentifier = "PlayerPlayPause";
    // The view owns the button, so a strong capture here would form a cycle and neither would be
    // freed.
    m_playButton->addAction([weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->togglePlayback();
    },
        ControlEventTouchUpInside);
    addSubview(m_playButton);
    m_bottomBar = View::create();
    m_bottomBar->setBackgroundColor(Color::fromWhite(0, 0.4));
    addSubview(m_bottomBar);
    m_currentLabel = Label::create();
    m_totalLabel = Label::create();
    for (const auto& label : { m_currentLabel, m_totalLabel }) {
        label->setFont(Font::systemFont(12));
        label->setTextColor(Color::white());
        label->setText(PlayerViewController::formatTime(0));
        m_bottomBar->addSubview(label);
    }
    m_slider = Slider::create();
    m_slider->accessibilityIdentifier = "PlayerProgress";
    m_slider->addAction([weakSelf](Control&) {
        auto self = weakSelf.lock();
        auto manager = self ? self->manager() : nullptr;
        // The slider's range is in seconds, so its value is the seek target as it stands: with a
        // total of 90, the middle of the track seeks to 45.
        if (manager)
            manager->seekToTime(self->m_slider->value());
    },
        ControlEventValueChanged);
    m_bottomBar->addSubview(m_slider);
    m_built = true;
}

void VideoPlayerStandardControlView::layoutSubviews()
{
    VideoPlayerControlView::layoutSubviews();
    // A layout pass that comes before build() would find null subviews.
    if (!m_built)
        return;
    Rect b = bounds();
    m_playButton->setFrame(Rect((b.size.width - kPlayButtonSide) / 2, (b.size.height - kPlayButtonSide) / 2, kPlayButtonSide, kPlayButtonSide));
    m_bottomBar->setFrame(Rect(0, b.size.height - 40, b.size.width, 40));
    m_currentLabel->setFrame(Rect(8, 0, 44, 40));
    m_totalLabel->setFrame(Rect(b.size.width - 48, 0, 44, 40));
    // The slider takes what the two labels leave. At a width of 320 it runs from 56 to 264,
    // between labels ending at 52 and starting at 272; below a width of 112 it shrinks to zero
    // instead of going negative.
    m_slider->setFrame(Rect(56, 0, std::max(0.0, b.size.width - 112), 40));
    // Where the view reaches down to the home indicator, the time bar stands above it.
    if (const double bottom = safeAreaInsets().bottom; bottom > 0)
        m_bottomBar->setFrame(m_bottomBar->frame().offsetBy(0, -bottom));
}

void VideoPlayerStandardControlView::setControlsAlpha(double alpha, bool animated)
{
    auto apply = [this, alpha] {
        m_playButton->setAlpha(alpha);
        m_bottomBar->setAlpha(alpha);
    };
    // Asking for animation is not enough: fastViewAnimated, off by default, must be set as well.
    // The labels and slider fade with the bar that contains them.
    if (animated && fastViewAnimated)
        ViewAnimation::animate(autoFadeTimeInterval, apply);
    else
        apply();
}

void VideoPlayerStandardControlView::scheduleAutoHide()
{
    // The old timer goes first, so a new call restarts the full countdown and two timers do not
    // run side by side.
    if (m_hideTimer)
        m_hideTimer->invalidate();
    m_hideTimer.reset();
    auto manager = this->manager();
    // An interval of zero or less turns automatic hiding off, and no countdown starts unless
    // something is playing.
    if (!manager || !manager->isPlaying() || autoHiddenTimeInterval <= 0)
        return;
    std::weak_ptr<VideoPlayerStandardControlView> weakSelf = std::static_pointer_cast<VideoPlayerStandardControlView>(shared_from_this());
    m_hideTimer = Timer::scheduledTimer(autoHiddenTimeInterval, false, [weakSelf](Timer&) {
        if (auto self = weakSelf.lock())
            self->hideControlView();
    });
}

void VideoPlayerStandardControlView::showControlView()
{
    m_showing = true;
    setControlsAlpha(1, true);
    scheduleAutoHide();
}

void VideoPlayerStandardControlView::hideControlView()
{
    m_showing = false;
    // A countdown left running could hide controls that a later tap has just brought back.
    if (m_hideTimer)
        m_hideTimer->invalidate();
    m_hideTimer.reset();
    setControlsAlpha(0, true);
}

void VideoPlayerStandardControlView::resetControlView()
{
    m_playButton->setSelected(false);
    m_slider->setValue(0);
    m_currentLabel->setText(PlayerViewController::formatTime(0));
    m_totalLabel->setText(PlayerViewController::formatTime(0));
    // The flag is set together with the alpha, so the next single tap hides the controls instead
    // of showing them a second time.
    m_showing = true;
    setControlsAlpha(1, false);
}

void VideoPlayerStandardControlView::gestureSingleTapped()
{
    // The flag changes at the start of a fade, so a tap in the middle of one reverses it.
    if (m_showing)
        hideControlView();
    else
        showControlView();
}

void VideoPlayerStandardControlView::togglePlayback()
{
    auto manager = this->manager();
    if (!manager)
        return;
    // The glyph is not touched here. If the manager has no player, play() returns without a state
    // change and the button keeps showing the play triangle.
    if (manager->isPlaying())
        manager->pause();
    else
        manager->play();
}

void VideoPlayerStandardControlView::gestureDoubleTapped() { togglePlayback(); }

void VideoPlayerStandardControlView::videoPlayerPlayStateChanged(VideoPlayerPlaybackState state)
{
    m_playButton->setSelected(state == VideoPlayerPlaybackState::Playing);
    // The manager has stored the new state by the time this runs, so the isPlaying() check in
    // scheduleAutoHide() passes. Hidden controls need no countdown.
    if (state == VideoPlayerPlaybackState::Playing && m_showing)
        scheduleAutoHide();
}

void VideoPlayerStandardControlView::videoPlayerCurrentTimeTotalTime(double current, double total)
{
    m_currentLabel->setText(PlayerViewController::formatTime(current));
    m_totalLabel->setText(PlayerViewController::formatTime(total));
    // While a finger holds the slider, playback must not pull it away; the labels go on updating.
    // Otherwise the maximum is set before the value, so that the value falls within the new range.
    if (!m_slider->isTracking()) {
        m_slider->setMaximumValue(float(std::max(total, 0.0)));
        m_slider->setValue(float(current));
    }
}

} // namespace tov
