#pragma once

// The edit result screen: plays the file an editing screen has just written into
// Documents, saves it into the photo library (the source's user album, else
// "Compressed"), shares it, and says where it lies in the file library. Done closes
// the whole editing stack and tells the home screen; back returns to the editing
// screen. Main thread only; the editing screen pushes it onto its own stack.

#include "frame/screen/ZKBaseViewController.h"

#include "platform/photos/PhotoAsset.h"

#include <memory>
#include <string>

namespace tov {
class Button;
class Control;
class Label;
class VideoPlayerController;
class VideoPlayerStandardControlView;
class View;
}

class ZKSaveVideoFileEserViewController : public ZKBaseViewController {
public:
    static constexpr const char* kPopToRootNotification = "Notification_PopToRootViewController";
    static constexpr const char* kDefaultAlbumName = "Compressed";

    static std::shared_ptr<ZKSaveVideoFileEserViewController> create();

    const std::string& videoFilePath() const { return m_videoFilePath; }
    void setVideoFilePath(const std::string& path) { m_videoFilePath = path; }
    const std::shared_ptr<const tov::PhotoAsset>& videoAsset() const { return m_videoAsset; }
    void setVideoAsset(const std::shared_ptr<const tov::PhotoAsset>& asset) { m_videoAsset = asset; }

    const std::shared_ptr<tov::VideoPlayerController>& player() const { return m_player; }
    const std::shared_ptr<tov::View>& containerView();
    const std::shared_ptr<tov::VideoPlayerStandardControlView>& controlView();
    const std::shared_ptr<tov::View>& saveShareView();
    const std::shared_ptr<tov::Button>& saveButton();
    const std::shared_ptr<tov::Button>& shareButton();
    const std::shared_ptr<tov::Label>& saveLabel();
    const std::shared_ptr<tov::Label>& shareLabel();
    const std::shared_ptr<tov::Label>& afterCachedLabel();

    // The title of the first user album holding the asset, else "Compressed".
    static std::string albumNameForAsset(const std::shared_ptr<const tov::PhotoAsset>& asset);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void onSaveItemViewTouched(tov::Control& sender);
    void onShareItemViewTouched(tov::Control& sender);
    void onDoneBarItemTouched();
    void onBackBarItemTouched();

protected:
    ZKSaveVideoFileEserViewController() = default;

private:
    std::shared_ptr<ZKSaveVideoFileEserViewController> self();
    bool fileExists() const;

    std::string m_videoFilePath;
    std::shared_ptr<const tov::PhotoAsset> m_videoAsset;
    std::shared_ptr<tov::VideoPlayerController> m_player;
    std::shared_ptr<tov::View> m_containerView;
    std::shared_ptr<tov::VideoPlayerStandardControlView> m_controlView;
    std::shared_ptr<tov::View> m_saveShareView;
    std::shared_ptr<tov::Button> m_saveButton;
    std::shared_ptr<tov::Button> m_shareButton;
    std::shared_ptr<tov::Label> m_saveLabel;
    std::shared_ptr<tov::Label> m_shareLabel;
    std::shared_ptr<tov::Label> m_afterCachedLabel;
};
