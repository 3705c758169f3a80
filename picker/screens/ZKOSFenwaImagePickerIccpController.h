#pragma once

// The media picker every compression and editing flow opens: a navigation controller
// whose root is the album list, with the camera-roll grid pushed on top at start. It
// carries every picker option (FenwaImagePickerOptions, which it is built on; its
// screens read them through their navigation controller) and the current selection
// in selection order (FenwaPickerSelection), the flow code, the access tip shown while
// the photo library is not (fully) accessible with its 0.2-second polls, and a small
// blocking HUD that removes itself after a time-out. Its delegate hears how the
// picking ended.
// Main thread only. Whoever presents the picker holds it; its screens point back to
// it weakly; the delegate is held weakly.

#include "picker/screens/FenwaImagePickerOptions.h"
#include "picker/screens/FenwaPickerSelection.h"
#include "picker/service/FenwaImagePickerControllerDelegate.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/NavigationController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class ActivityIndicatorView;
class AlertController;
class Button;
class Label;
}

class FenwaAlbumPickerController;

class ZKOSFenwaImagePickerIccpController : public tov::NavigationController, public FenwaImagePickerOptions {
public:
    // Polls while access is undetermined or limited.
    static constexpr double kAccessPollInterval = 0.2;
    // Room the screens keep free under the navigation bar for the limited-access tip.
    static constexpr double kLimitedTipSpace = 104;

    // The designated initialiser: a maximum below 1 becomes 9; columns are clamped.
    // Checks photo access at once and opens the camera-roll grid (push YES) or shows
    // the access tip.
    static std::shared_ptr<ZKOSFenwaImagePickerIccpController> initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(
        int64_t maxImagesCount, int64_t columnNumber, std::weak_ptr<FenwaImagePickerControllerDelegate> delegate,
        bool pushPhotoPickerVc);
    static std::shared_ptr<ZKOSFenwaImagePickerIccpController> initWithMaxImagesCountColumnNumberDelegate(int64_t maxImagesCount,
        int64_t columnNumber, std::weak_ptr<FenwaImagePickerControllerDelegate> delegate);
    // 4 columns.
    static std::shared_ptr<ZKOSFenwaImagePickerIccpController> initWithMaxImagesCountDelegate(int64_t maxImagesCount,
        std::weak_ptr<FenwaImagePickerControllerDelegate> delegate);
    // 9 items, no delegate.
    static std::shared_ptr<ZKOSFenwaImagePickerIccpController> create();
    // The designated initialiser under the name the app's screens use.
    static std::shared_ptr<ZKOSFenwaImagePickerIccpController> create(int64_t maxImagesCount, int64_t columnNumber,
        std::weak_ptr<FenwaImagePickerControllerDelegate> delegate, bool pushPhotoPickerVc);
    ~ZKOSFenwaImagePickerIccpController() override;

    // A picker that opens on the photo preview of the given assets and their images, at
    // index (no album list, no grid). Its Done dismisses it (with autoDismiss) and then
    // hands the images and assets still picked to didFinishPickingPhotosHandle.
    static std::shared_ptr<ZKOSFenwaImagePickerIccpController> initWithSelectedAssetsSelectedPhotosIndex(Assets selectedAssets,
        Images selectedPhotos, int64_t index);
    // A picker that crops one photo: the preview in crop mode, one item at most. Its
    // Done dismisses it, animated, and then calls completion(cropped image, asset).
    static std::shared_ptr<ZKOSFenwaImagePickerIccpController> initCropTypeWithAssetPhotoCompletion(AssetPointer asset,
        ImagePointer photo, std::function<void(const ImagePointer& cropImage, const AssetPointer& asset)> completion);
    std::string className() const override { return "ZKOSFenwaImagePickerIccpController"; }

    // ---- Flow and selection.
    int64_t currCompressMode() const { return m_currCompressMode; }
    void setCurrCompressMode(int64_t mode) { m_currCompressMode = mode; }
    std::shared_ptr<FenwaImagePickerControllerDelegate> pickerDelegate() const { return m_pickerDelegate.lock(); }
    // Also handed to the photo-library service, which asks the filter questions.
    void setPickerDelegate(std::weak_ptr<FenwaImagePickerControllerDelegate> delegate);

    // The picked items in selection order, and their assets' identifiers beside them.
    const AssetModels& selectedModels() const { return m_selection.models(); }
    const std::vector<std::string>& selectedAssetIds() const { return m_selection.assetIds(); }
    // The selected model of that asset (whichever model object the grid holds for it), or null.
    AssetModel selectedModelOfAsset(const std::string& localIdentifier) const { return m_selection.modelOfAsset(localIdentifier); }
    void addSelectedModel(const AssetModel& model);
    // Removes that model object and its identifier.
    void removeSelectedModel(const AssetModel& model);
    const Assets& selectedAssets() const { return m_selection.assets(); }
    // Replaces the selection with new models of these assets, marked selected.
    void setSelectedAssets(Assets assets);

    // ---- Operations of the picker's screens.
    // Whether the picker was made to open the camera-roll grid at start.
    bool pushPhotoPickerVc() const { return m_pushPhotoPickerVc; }
    // The picker's operation of that name: pushes the camera-roll grid, only when the
    // push flag is set (the flag's getter holds the name in C++).
    void pushPhotoPickerViewController();
    // The blocking HUD: each show counts, and the count's time-out runs from each
    // show; hide takes it down at once without touching the count.
    void showProgressHUD();
    void hideProgressHUD();
    bool isProgressHUDShown() const;
    int64_t HUDTimeoutCount() const { return m_HUDTimeoutCount; }
    const std::shared_ptr<tov::Button>& progressHUD() const { return m_progressHUD; }
    // An alert with this title and one "OK" button, presented on the picker.
    std::shared_ptr<tov::AlertController> showAlertWithTitle(const std::string& title);
    // Hides or shows the access tip and its button (nothing when there are none).
    void isHiddenTopTip(bool hidden);
    // The tip and its button exist once the picker's view has loaded.
    const std::shared_ptr<tov::Label>& tipLabel() const { return m_tipLabel; }
    const std::shared_ptr<tov::Button>& settingBtn() const { return m_settingBtn; }
    // The close buttons of the album list and the grid.
    void cancelButtonClick();
    void callDelegateMethod();
    // Opens the app's page in the platform's settings (its photo access; the device has
    // no camera to grant), where the user can widen access.
    void settingBtnClick();
    // Also puts the titles on the access tip's button and the HUD.
    void configDefaultBtnTitle() override;
    void configNaviTitleAppearance() override;
    void configNavigationBarAppearance() override;
    void configBarButtonItemAppearance() override;
    // The poll timers' actions.
    void observeAuthrizationStatusChange();
    void observeLimitedAuthrizationStatusChange();
    bool isPollingAccess() const { return m_timer != nullptr || m_checkPermissionTimer != nullptr; }

    // The album list at the bottom of the stack.
    std::shared_ptr<FenwaAlbumPickerController> albumPickerController() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator) override;
    tov::StatusBarStyle preferredStatusBarStyle() const override;
    uint32_t supportedInterfaceOrientations() const override;

protected:
    ZKOSFenwaImagePickerIccpController() = default;

    void columnNumberDidChange(int64_t columns) override;
    tov::Rect cropContainerBounds() const override;

private:
    void construct(int64_t maxImagesCount, int64_t columnNumber, std::weak_ptr<FenwaImagePickerControllerDelegate> delegate,
        bool pushPhotoPickerVc);
    void checkAccessAtStart();
    void createTipAtPositions(double tipY, double buttonY);
    void removeTip();
    void startUndeterminedPoll();
    void startLimitedPoll();
    void onUndeterminedTimer(tov::Timer& timer);
    void onLimitedTimer(tov::Timer& timer);
    void layoutProgressHUD();
    double limitedTipTop() const;

    // Main thread only.
    std::weak_ptr<FenwaImagePickerControllerDelegate> m_pickerDelegate;
    int64_t m_currCompressMode { 0 };
    bool m_pushPhotoPickerVc { true };
    FenwaPickerSelection m_selection;

    // The tip's and its button's positions while the view has not loaded yet.
    std::optional<std::pair<double, double>> m_pendingTip;
    // The library itself could not be read: the tip says so and offers no Settings
    // button, since no access setting would help.
    bool m_libraryUnreadable { false };
    std::shared_ptr<tov::Timer> m_timer;
    std::shared_ptr<tov::Timer> m_checkPermissionTimer;
    std::shared_ptr<tov::Label> m_tipLabel;
    std::shared_ptr<tov::Button> m_settingBtn;

    std::shared_ptr<tov::Button> m_progressHUD;
    std::shared_ptr<tov::View> m_HUDContainer;
    std::shared_ptr<tov::ActivityIndicatorView> m_HUDIndicatorView;
    std::shared_ptr<tov::Label> m_HUDLabel;
    int64_t m_HUDTimeoutCount { 0 };
};
