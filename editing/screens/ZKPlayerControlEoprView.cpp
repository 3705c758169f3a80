/*
 * Puts one play/pause button over the player's picture and turns taps and pinches into calls on
 * the current player manager. The button's selected state stands for playing and shows the pause
 * image. A tap on the button flips that state first and then commands the manager, while a tap on
 * the picture only commands the manager and leaves the button to follow through the playback state
 * callback.
 */
#include "editing/screens/ZKPlayerControlEoprView.h"

#include "platform/mediakit/VideoPlayerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageResources.h"

using namespace tov;

std::shared_ptr<ZKPlayerControlEoprView> ZKPlayerControlEoprView::create(const Rect& frame)
{
    auto view = make<ZKPlayerControlEoprView>(frame);
    view->build();
    return view;
}

void ZKPlayerControlEoprView::build()
{
    m_playOrPauseBtn = Button::create();
    m_playOrPauseBtn->setImage(ImageResources::named("zkplayer_control_play"), ControlStateNormal);
    m_playOrPauseBtn->setImage(ImageResources::named("zkplayer_control_pause"), ControlStateSelected);
    m_playOrPauseBtn->accessibilityIdentifier = "playOrPause";
    // The button belongs to this view and keeps the action, so a strong capture would make a
    // cycle. shared_from_this() needs an owning pointer, which is why create() calls build() after
    // construction.
    std::weak_ptr<ZKPlayerControlEoprView> weakSelf = std::static_pointer_cast<ZKPlayerControlEoprView>(shared_from_this());
    m_playOrPauseBtn->addAction([weakSelf](Control&) {
        if (auto view = weakSelf.lock())
            view->playOrPause();
    },
        ControlEventTouchUpInside);
    addSubview(m_playOrPauseBtn);
    resetControlView();
    setClipsToBounds(true);
}

std::shared_ptr<VideoPlayerManager> ZKPlayerControlEoprView::manager() const
{
    auto controller = player.lock();
    return controller ? controller->currentPlayerManager() : nullptr;
}

void ZKPlayerControlEoprView::playOrPause()
{
    m_playOrPauseBtn->setSelected(!m_playOrPauseBtn->isSelected());
    if (auto current = manager()) {
        if (m_playOrPauseBtn->isSelected())
            current->play();
        else
            current->pause();
    }
}

void ZKPlayerControlEoprView::playBtnSelectedState(bool selected)
{
    m_playOrPauseBtn->setSelected(selected);
}

void ZKPlayerControlEoprView::gestureSingleTapped()
{
    auto current = manager();
    if (!current)
        return;
    if (current->isPlaying())
        current->pause();
    else
        current->play();
}

void ZKPlayerControlEoprView::gesturePinched(double scale)
{
    auto current = manager();
    if (!current || !pinchChangesScaling)
        return;
    // Only a scale above 1 fills: 1.2 gives fill, 0.8 and exactly 1 give fit.
    current->setScalingMode(scale > 1 ? VideoPlayerScalingMode::AspectFill : VideoPlayerScalingMode::AspectFit);
}

void ZKPlayerControlEoprView::videoPlayerPlayStateChanged(VideoPlayerPlaybackState state)
{
    // Other states leave the button as it was.
    if (state == VideoPlayerPlaybackState::Playing)
        m_playOrPauseBtn->setSelected(true);
    else if (state == VideoPlayerPlaybackState::Paused)
        m_playOrPauseBtn->setSelected(false);
}

void ZKPlayerControlEoprView::showControlView()
{
    m_playOrPauseBtn->setAlpha(1);
}

void ZKPlayerControlEoprView::hideControlView()
{
    m_playOrPauseBtn->setAlpha(0);
}

void ZKPlayerControlEoprView::resetControlView()
{
    setBackgroundColor(Color::clear());
    // Starts out as playing, until a tap or a state report changes it.
    m_playOrPauseBtn->setSelected(true);
}

void ZKPlayerControlEoprView::layoutSubviews()
{
    VideoPlayerControlView::layoutSubviews();
    // Bottom left corner: a height of 300 puts the top at 256.
    m_playOrPauseBtn->setFrame({ 0, bounds().size.height - kButtonSize, kButtonSize, kButtonSize });
}
