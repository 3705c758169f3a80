#pragma once

// The full-screen preview of one video inside the media picker, on the one-video
// road: the video plays on black with one big tap target that toggles between
// playing (bars hidden) and paused (bars and play image shown); the end of the video
// and the application going inactive pause it. Done, enabled once the video's still
// image has arrived, dismisses the picker and then hands the still image and the
// asset to the picker's delegate.
// Main thread only (the service's answers are moved there). The picker's stack holds
// the screen; the screen holds its player and layer.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/media/Player.h"
#include "platform/mediakit/PlayerLayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class ZKOSFenwaImagePickerIccpController;

class ZKOSFenwaVideoPlayerIccpController : public tov::ViewController {
public:
    static constexpr const char* kVideoPlayNotification = "FENWA_VIDEO_PLAY_NOTIFICATION";
    static constexpr double kToolBarHeight = 44;

    static std::shared_ptr<ZKOSFenwaVideoPlayerIccpController> create();
    ~ZKOSFenwaVideoPlayerIccpController() override;
    std::string className() const override { return "ZKOSFenwaVideoPlayerIccpController"; }

    const std::shared_ptr<ZKOSFenwaAssetIccpModel>& model() const { return m_model; }
    // Set before the push.
    void setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model) { m_model = std::move(model); }

    const std::shared_ptr<tov::Player>& player() const { return m_player; }
    const std::shared_ptr<tov::PlayerLayer>& playerLayer() const { return m_playerLayer; }
    const std::shared_ptr<tov::Image>& cover() const { return m_cover; }
    const std::shared_ptr<tov::Button>& playButton() const { return m_playButton; }
    const std::shared_ptr<tov::View>& toolBar() const { return m_toolBar; }
    const std::shared_ptr<tov::Button>& doneButton() const { return m_doneButton; }
    // Only with the picker's allowEditVideo and a video longer than a second.
    const std::shared_ptr<tov::Button>& editButton() const { return m_editButton; }
    // The "iCloud sync failed" strip, made on first use and hidden.
    std::shared_ptr<tov::View> iCloudErrorView();
    bool needShowStatusBar { true };

    void configMoviePlayer();
    void configPlayButton();
    void configBottomToolBar();
    void playButtonClick();
    void pausePlayerAndShowNaviBar();
    void doneButtonClick();
    void dismissAndCallDelegateMethod();
    void callDelegateMethod();
    // Edit mode: opens the picker's trim screen over this one.
    void editButtonClick();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void didRemoveForGood() override;
    tov::StatusBarStyle preferredStatusBarStyle() const override;
    bool prefersStatusBarHidden() const override { return m_statusBarHidden; }

protected:
    ZKOSFenwaVideoPlayerIccpController() = default;

private:
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker() const;
    void didGetPlayerItem(std::shared_ptr<tov::PlayerItem> item);
    void stopObserving();

    // Main thread only.
    std::shared_ptr<ZKOSFenwaAssetIccpModel> m_model;
    std::shared_ptr<tov::Player> m_player;
    std::shared_ptr<tov::PlayerLayer> m_playerLayer;
    std::shared_ptr<tov::Image> m_cover;
    std::shared_ptr<tov::Button> m_playButton;
    std::shared_ptr<tov::View> m_toolBar;
    std::shared_ptr<tov::Button> m_doneButton;
    std::shared_ptr<tov::Button> m_editButton;
    std::shared_ptr<tov::View> m_iCloudErrorView;
    // The edit-mode export's result: the file, or the error text.
    std::optional<std::string> m_outputPath;
    std::optional<std::string> m_errorMsg;
    bool m_statusBarHidden { false };
    tov::ObserverToken m_resignActiveToken;
    tov::ObserverToken m_playedToEndToken;
};
