#pragma once

// The full-screen preview of one GIF, pushed by the grid when GIFs are picked on
// their own: the animated GIF in a zoomable photo view under a black background, a
// tool bar with the item's byte count and Done, which hands the animated image and
// its asset to the picker's delegate. A tap hides or shows both bars.
// Main thread only; the picker's navigation stack holds it; the picker is reached
// through its navigation controller (outside a picker, Done only reports nothing).

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/ui/ViewController.h"

#include <memory>

class ZKOSFenwaImagePickerIccpController;
class ZKOSFenwaPhotoPreviewIccpView;

namespace tov {
class Button;
class Control;
class Label;
}

class ZKOSFenwaGifPhotoPreviewIccpController : public tov::ViewController {
public:
    static std::shared_ptr<ZKOSFenwaGifPhotoPreviewIccpController> create();
    std::string className() const override { return "ZKOSFenwaGifPhotoPreviewIccpController"; }

    // Set before the screen loads.
    std::shared_ptr<ZKOSFenwaAssetIccpModel> model;
    bool needShowStatusBar { false };

    const std::shared_ptr<tov::View>& toolBar() const { return m_toolBar; }
    const std::shared_ptr<tov::Button>& doneButton() const { return m_doneButton; }
    const std::shared_ptr<tov::Label>& byteLabel() const { return m_byteLabel; }
    const std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView>& previewView() const { return m_previewView; }

    void configPreviewView();
    void configBottomToolBar();
    // A tap on the picture: both bars (and the status bar, when the picker shows it) hide or show.
    void signleTapAction();
    void doneButtonClick(tov::Control&);
    // Hands the shown image and the asset to the picker's delegate, then to its handle.
    void callDelegateMethod();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    tov::StatusBarStyle preferredStatusBarStyle() const override { return tov::StatusBarStyle::LightContent; }
    bool prefersStatusBarHidden() const override { return m_statusBarHidden; }

protected:
    ZKOSFenwaGifPhotoPreviewIccpController() = default;

private:
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker() const;
    std::shared_ptr<ZKOSFenwaGifPhotoPreviewIccpController> self();

    // Main thread only.
    std::shared_ptr<tov::View> m_toolBar;
    std::shared_ptr<tov::Button> m_doneButton;
    std::shared_ptr<tov::Label> m_byteLabel;
    std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView> m_previewView;
    bool m_statusBarHidden { false };
};
