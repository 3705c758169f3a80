#pragma once

// The media picker every compression and editing flow opens: a navigation
// controller that carries the picker's options, the flow code and the delegate the
// result goes to. So far it holds what its caller sets (the options the home screen
// gives each flow, with the side effects of their setters); its album list, photo
// grid and previews come with the picker's screens.
// Main thread only; whoever presents it holds it; the delegate is held weakly.

#include "picker/FenwaImagePickerControllerDelegate.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tov {
class Button;
}

class ZKOSFenwaImagePickerIccpController : public tov::NavigationController {
public:
    // The system camera's video qualities, numbered as the platform numbers them.
    enum class CameraVideoQuality : int64_t {
        High = 0,
        Medium = 1,
        Low = 2,
    };
    // What the camera set-up block may change on the system camera screen.
    struct CameraSettings {
        CameraVideoQuality videoQuality { CameraVideoQuality::Medium };
    };
    // The grid page's views that its set-up block may change.
    struct PhotoPickerPageViews {
        std::shared_ptr<tov::Button> doneButton;
    };

    // A maximum below 1 becomes 9; columns are clamped to 2...6 (below 3 gives 2).
    static std::shared_ptr<ZKOSFenwaImagePickerIccpController> create(int64_t maxImagesCount, int64_t columnNumber,
        std::weak_ptr<FenwaImagePickerControllerDelegate> delegate, bool pushPhotoPickerVc);
    std::string className() const override { return "ZKOSFenwaImagePickerIccpController"; }

    // The flow code (1 compress one video, 2 delete videos, 3 compress one image, 5
    // compress several videos, 6 split, 7 trim, 8 crop, 9 compress several images, 10 speed).
    int64_t currCompressMode() const { return m_currCompressMode; }
    void setCurrCompressMode(int64_t mode) { m_currCompressMode = mode; }

    std::shared_ptr<FenwaImagePickerControllerDelegate> pickerDelegate() const { return m_pickerDelegate.lock(); }
    bool pushPhotoPickerVc() const { return m_pushPhotoPickerVc; }
    int64_t columnNumber() const { return m_columnNumber; }

    int64_t maxImagesCount() const { return m_maxImagesCount; }
    // Above 1 also shows the select buttons and turns cropping off.
    void setMaxImagesCount(int64_t count);
    bool showSelectBtn() const { return m_showSelectBtn; }
    // Ignored while more than one item may be picked.
    void setShowSelectBtn(bool show);
    bool allowCrop() const { return m_allowCrop; }

    bool allowPickingVideo() const { return m_allowPickingVideo; }
    // Mirrored into the shared configuration; false also turns video recording off.
    void setAllowPickingVideo(bool allow);
    bool allowPickingImage() const { return m_allowPickingImage; }
    // Mirrored into the shared configuration; false also turns taking pictures off.
    void setAllowPickingImage(bool allow);
    bool showPhotoCannotSelectLayer() const { return m_showPhotoCannotSelectLayer; }
    // Mirrored into the shared configuration.
    void setShowPhotoCannotSelectLayer(bool show);

    bool allowPickingMultipleVideo { false };
    bool allowPickingOriginalPhoto { true };
    bool isSelectOriginalPhoto { false };
    bool allowPickingGif { false };
    tov::Color cannotSelectLayerColor { tov::Color::white().withAlphaComponent(0.8) };
    bool sortAscendingByModificationDate { true };
    bool allowTakePicture { true };
    bool allowTakeVideo { true };
    double videoMaximumDuration { 600 };
    bool allowCameraLocation { true };
    std::function<void(CameraSettings&)> uiImagePickerControllerSettingBlock;
    tov::Color iconThemeColor { tov::Color(31 / 255.0, 185 / 255.0, 34 / 255.0) };
    std::function<void(const PhotoPickerPageViews&)> photoPickerPageUIConfigBlock;
    tov::StatusBarStyle statusBarStyle { tov::StatusBarStyle::LightContent };

    tov::StatusBarStyle preferredStatusBarStyle() const override { return statusBarStyle; }

protected:
    ZKOSFenwaImagePickerIccpController() = default;

private:
    int64_t m_currCompressMode { 0 };
    std::weak_ptr<FenwaImagePickerControllerDelegate> m_pickerDelegate;
    bool m_pushPhotoPickerVc { true };
    int64_t m_columnNumber { 4 };
    int64_t m_maxImagesCount { 9 };
    bool m_showSelectBtn { false };
    bool m_allowCrop { false };
    bool m_allowPickingVideo { true };
    bool m_allowPickingImage { true };
    bool m_showPhotoCannotSelectLayer { false };
};
