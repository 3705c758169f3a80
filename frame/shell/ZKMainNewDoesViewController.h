#pragma once

// The home screen, root of the first tab and entry to every compression and editing
// flow: ten coloured tool tiles in a two-column grid inside a vertical scroll view.
// Each tile sets the flow code, configures and presents the media picker for that
// flow, and the picker's callbacks open the flow's screen with what was picked; the
// last tile opens the companion app's store page. It derives from the base screen, so
// it hosts the bottom banner and counts its appearances.
// Main thread only, except the video request's answer, which hops to the main queue
// holding the screen weakly. The first tab's navigation controller holds it.

#include "frame/screen/ZKBaseViewController.h"
#include "picker/service/FenwaImagePickerControllerDelegate.h"
#include "platform/foundation/Notification.h"
#include "platform/photos/VideoRequestOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tov {
class Asset;
class LayoutConstraint;
class ScrollView;
}

class ZKOSFenwaImagePickerIccpController;
class ZKToolItemEorsView;

class ZKMainNewDoesViewController : public ZKBaseViewController, public FenwaImagePickerControllerDelegate {
public:
    static constexpr const char* kPopToRootNotification = "Notification_PopToRootViewController";
    static constexpr const char* kAutoSaveToMyCreationKey = "Key_Auto_Save_Compress_Result_To_MyCreation";
    // The tag of the "Batch Image Compression" tile, which shares its action with "Compress Image".
    static constexpr int kBatchImageTileTag = 99;
    // Flow codes.
    enum Flow : int64_t {
        FlowCompressVideo = 1,
        FlowDeleteVideos = 2,
        FlowCompressImage = 3,
        FlowCompressVideos = 5,
        FlowSplit = 6,
        FlowTrim = 7,
        FlowCrop = 8,
        FlowCompressImages = 9,
        FlowSpeed = 10,
    };

    // One tile of the table, in display order.
    struct ToolItem {
        const char* title;
        const char* subtitle;
        const char* color;
        const char* iconName;
        // The action's name, also the tile's accessibility identifier.
        const char* action;
        int tag;
        // Whether the title comes from the shared table rather than the app's.
        bool sharedTitle;
    };
    static const std::vector<ToolItem>& toolItems();

    // The tile frames for a scroll view of the width (tablet or phone grid).
    static std::vector<tov::Rect> toolItemFrames(double width, bool tablet, size_t count);
    // The last tile's bottom edge + 20.
    static double contentHeightForToolItemFrames(const std::vector<tov::Rect>& frames);

    static std::shared_ptr<ZKMainNewDoesViewController> create();
    ~ZKMainNewDoesViewController() override;
    std::string className() const override { return "ZKMainNewDoesViewController"; }

    int64_t currCompressMode { 0 };
    bool shouldShowAd { false };
    const std::vector<std::shared_ptr<ZKToolItemEorsView>>& toolItemViews();
    const std::shared_ptr<tov::ScrollView>& scrollView();
    // A blue placeholder 16 points from the top-left corner; nothing shows it.
    const std::shared_ptr<tov::View>& customAdView();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // Keeps the scroll view's bottom that far above the safe area.
    void setBannerAdViewHeight(double height) override;

    // Tile actions.
    void onCompressVideoButtonTouched();
    void onCompressVideosButtonTouched();
    void splitVideoButtonTouched();
    void onCleanVideoButtonTouched();
    // Tile 5 (tag 0) picks one photo; tile 6 (tag 99) any number.
    void onCompressPhotoButtonTouched(int tag);
    void onTrimVideoButtonTouched();
    void onCropVideoButtonTouched();
    void onSpeedVideoButtonTouched();
    void onExtractAudioButtonTouched();
    void presentImagePickerViewControllerForSingleVideo();

    // Picker callbacks.
    void imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(ZKOSFenwaImagePickerIccpController& picker,
        const std::vector<std::shared_ptr<tov::Image>>& photos, const std::vector<std::shared_ptr<const tov::PhotoAsset>>& assets,
        bool isSelectOriginalPhoto) override;
    void imagePickerControllerDidFinishPickingVideoSourceAssets(ZKOSFenwaImagePickerIccpController& picker,
        const std::shared_ptr<tov::Image>& coverImage, const std::shared_ptr<const tov::PhotoAsset>& asset) override;

    // The flows' openers, with what the photo library returned.
    void onShowSplitterViewControllerSourceFileNamePhAsset(const std::shared_ptr<tov::Asset>& asset, const std::string& sourceFileName,
        const std::shared_ptr<const tov::PhotoAsset>& phAsset);
    void onShowTrimVideoViewControllerSourceFileNamePhAsset(const std::string& url, const std::string& sourceFileName,
        const std::shared_ptr<const tov::PhotoAsset>& phAsset);
    void onShowCropViewControllerSourceFileName(const std::string& url, const std::string& sourceFileName);
    void onShowSpeedVideoViewControllerSourceFileNamePhAsset(const std::string& url, const std::string& sourceFileName,
        const std::shared_ptr<const tov::PhotoAsset>& phAsset);

    // The companion app's store page.
    void onJumpPellicornApp();
    void productViewControllerDidFinish();

    void onShouldShowFullAdNotification(const tov::Notification& notification);
    // Selects the file library's tab when results are saved to My Creation (default on).
    void onPopToRootViewControllerNotification(const tov::Notification& notification);

protected:
    ZKMainNewDoesViewController() = default;

private:
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> makePicker(int64_t maxImagesCount, bool pushPhotoPickerVc);
    void presentPicker(const std::shared_ptr<ZKOSFenwaImagePickerIccpController>& picker);
    void runAction(const ToolItem& item);
    void requestPlayableVideo(const std::shared_ptr<const tov::PhotoAsset>& asset);
    void openPlayableVideo(const std::shared_ptr<tov::Asset>& video, const std::string& sourceFileName,
        const std::shared_ptr<const tov::PhotoAsset>& phAsset);
    void pushHidingTabBar(const std::shared_ptr<tov::ViewController>& controller);
    void presentInNavigationController(const std::shared_ptr<tov::ViewController>& controller);
    std::shared_ptr<ZKMainNewDoesViewController> self()
    {
        return std::static_pointer_cast<ZKMainNewDoesViewController>(shared_from_this());
    }

    std::vector<std::shared_ptr<ZKToolItemEorsView>> m_toolItemViews;
    std::shared_ptr<tov::ScrollView> m_scrollView;
    std::shared_ptr<tov::View> m_customAdView;
    std::shared_ptr<tov::LayoutConstraint> m_scrollViewBottomConstraint;
};
