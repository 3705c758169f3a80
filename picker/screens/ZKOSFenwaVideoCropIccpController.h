#pragma once

// The picker's own trim screen, presented over the video preview: the video plays in
// a loop over the chosen range above a strip of its frames, whose handles choose the
// range ("Selected for %ld seconds"); Done exports that range with the picker's
// preset, dismisses the screen and the picker, and reports the new file (and its
// first frame as the cover) or the error to the picker's delegate, saving the file to
// the library first when the picker asks for it. Portrait only.
// Main thread only; whoever presents it holds it; the picker is held weakly; the frame
// thumbnails come from the image generator's queue and are added on main.

#include "picker/screens/FenwaVideoEditViewDelegate.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/ObserverList.h"
#include "platform/media/MediaTime.h"
#include "platform/media/TimeRange.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FenwaVideoEditView;
class ZKOSFenwaImagePickerIccpController;

namespace tov {
class Asset;
class AssetImageGenerator;
class Button;
class CollectionView;
class CollectionViewFlowLayout;
class Control;
class Image;
class Label;
class Player;
class PlayerLayer;
class Timer;
}

class ZKOSFenwaVideoCropIccpController : public tov::ViewController,
                                         public tov::CollectionViewDataSource,
                                         public tov::CollectionViewDelegate,
                                         public FenwaVideoEditViewDelegate {
public:
    static constexpr const char* kPictureCellIdentifier = "FenwaVideoPictureCell";
    // Frames the strip shows across its width for a video within the maximum length.
    static constexpr int kStripFrames = 10;

    static std::shared_ptr<ZKOSFenwaVideoCropIccpController> create();
    ~ZKOSFenwaVideoCropIccpController() override;
    std::string className() const override { return "ZKOSFenwaVideoCropIccpController"; }

    // Set before presenting.
    std::shared_ptr<ZKOSFenwaAssetIccpModel> model;
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> imagePickerVc;

    const std::shared_ptr<tov::CollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<FenwaVideoEditView>& videoEditView() const { return m_videoEditView; }
    const std::vector<std::shared_ptr<tov::Image>>& videoImgArray() const { return m_videoImgArray; }
    const std::vector<tov::MediaTime>& imageTimes() const { return m_imageTimes; }
    const std::shared_ptr<tov::Player>& player() const { return m_player; }
    const std::shared_ptr<tov::Button>& playButton() const { return m_playButton; }
    const std::shared_ptr<tov::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<tov::Button>& doneButton() const { return m_doneButton; }
    const std::shared_ptr<tov::Label>& durationLabel() const { return m_durationLabel; }
    // The "iCloud sync failed" bar under the navigation bar (made on first use).
    std::shared_ptr<tov::View> iCloudErrorView();
    double videoDuration() const { return m_videoDuration; }
    bool isPlaying() const { return m_isPlaying; }

    // The range, in whole seconds of the strip.
    int64_t getCropVideoStartSecond() const;
    int64_t getCropVideoDuration() const;
    tov::MediaTime getCropStartTime() const;
    tov::TimeRange getCropVideoTimeRange() const;
    tov::MediaTime getTimeOfSeek() const;

    void playButtonClick(tov::Control&);
    void cancelButtonClick(tov::Control&);
    void doneButtonClick(tov::Control&);
    void pausePlayer();

    // FenwaVideoEditViewDelegate.
    void editViewCropRectBeginChange() override;
    void editViewCropRectEndChange() override;

    // Strip.
    int64_t collectionViewNumberOfItemsInSection(tov::CollectionView&, int64_t section) override;
    std::shared_ptr<tov::CollectionViewCell> collectionViewCellForItemAtIndexPath(tov::CollectionView&, const tov::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(tov::ScrollView&) override;
    void scrollViewDidScroll(tov::ScrollView&) override;
    void scrollViewDidEndDraggingWillDecelerate(tov::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(tov::ScrollView&) override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;
    tov::StatusBarStyle preferredStatusBarStyle() const override { return tov::StatusBarStyle::LightContent; }
    uint32_t supportedInterfaceOrientations() const override { return tov::InterfaceOrientationMaskPortrait; }

protected:
    ZKOSFenwaVideoCropIccpController() = default;

private:
    std::shared_ptr<ZKOSFenwaVideoCropIccpController> self();
    void configMoviePlayer();
    void configPlayButton();
    void configBottomToolBar();
    void configVideoImageCollectionView();
    void configVideoEditView();
    void generateVideoImage();
    void stripReady(std::shared_ptr<tov::Asset> asset, double duration, bool hasVideo);
    void starTimer();
    void stopTimer();
    void playCropVideo();
    void refreshDurationLabel();
    void seekToCropStart();
    void dismissAndCallDelegateMethod();
    void callDelegateMethod();
    void showICloudError();
    double itemWidth() const;

    // Main thread only.
    std::shared_ptr<tov::Player> m_player;
    std::shared_ptr<tov::PlayerLayer> m_playerLayer;
    std::shared_ptr<tov::View> m_playerView;
    std::shared_ptr<tov::Button> m_playButton;
    std::shared_ptr<tov::Image> m_cover;
    std::optional<std::string> m_outputPath;
    std::optional<std::string> m_errorMsg;
    std::shared_ptr<tov::View> m_toolBar;
    std::shared_ptr<tov::Button> m_cancelButton;
    std::shared_ptr<tov::Button> m_doneButton;
    std::shared_ptr<tov::Label> m_durationLabel;
    std::shared_ptr<tov::View> m_iCloudErrorView;
    std::shared_ptr<tov::CollectionViewFlowLayout> m_layout;
    std::shared_ptr<tov::CollectionView> m_collectionView;
    std::shared_ptr<FenwaVideoEditView> m_videoEditView;
    std::vector<std::shared_ptr<tov::Image>> m_videoImgArray;
    std::vector<tov::MediaTime> m_imageTimes;
    std::shared_ptr<tov::AssetImageGenerator> m_imageGenerator;
    std::shared_ptr<tov::Asset> m_asset;
    std::shared_ptr<tov::Timer> m_timer;
    tov::ObserverToken m_resignActiveObservation;
    tov::ObserverToken m_playToEndObservation;
    double m_videoDuration { 0 };
    double m_offsetXAtDragStart { 0 };
    bool m_isPlaying { false };
    bool m_isDraging { false };
    bool m_exporting { false };
};
