#pragma once

// The crop screen's control view over the video player component: a play/pause
// button at the bottom left; a tap on the picture plays or pauses, a pinch switches
// between aspect fill and fit (where allowed). Main thread only; the component holds
// it and sets player weakly.

#include "platform/mediakit/VideoPlayerControlView.h"

#include <memory>

namespace tov {
class Button;
class Control;
}

class ZKPlayerControlEoprView final : public tov::VideoPlayerControlView {
public:
    static constexpr double kButtonSize = 44;
    static std::shared_ptr<ZKPlayerControlEoprView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKPlayerControlEoprView"; }

    const std::shared_ptr<tov::Button>& playOrPauseBtn() const { return m_playOrPauseBtn; }
    // Off where the picture must stay aspect-fit (the crop screen's frame is fitted to it).
    bool pinchChangesScaling { true };

    void playOrPause();
    void playBtnSelectedState(bool selected);

    void gestureSingleTapped() override;
    void gesturePinched(double scale) override;
    void videoPlayerPlayStateChanged(tov::VideoPlayerPlaybackState state) override;
    void showControlView() override;
    void hideControlView() override;
    void resetControlView() override;
    void layoutSubviews() override;

private:
    friend class tov::View;
    ZKPlayerControlEoprView() = default;
    void build();
    std::shared_ptr<tov::VideoPlayerManager> manager() const;

    std::shared_ptr<tov::Button> m_playOrPauseBtn;
};
