/*
 * Shows one GIF full screen and hands its image and asset back to the picker. viewDidLoad() builds
 * the preview and the tool bar once; viewDidLayoutSubviews() then sets the frames of the preview,
 * the bar and its button on each layout pass. The picker is looked up afresh through picker()
 * wherever it is needed, and without one Done gets a built-in title and colour. Done leads through
 * doneButtonClick() to callDelegateMethod(), after the dismissal when the picker's autoDismiss is
 * set and at once otherwise.
 */
#include "picker/screens/ZKOSFenwaGifPhotoPreviewIccpController.h"

#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpView.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace {

constexpr double kToolBarHeight = 44;
constexpr double kDoneMinimumWidth = 44;
constexpr double kDoneRightMargin = 12;

tov::Color toolBarColor() { return tov::Color(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.7); }
// The Done colour outside a picker: the picker's default green.
tov::Color standaloneDoneColor() { return tov::Color(83 / 255.0, 179 / 255.0, 17 / 255.0); }

}

std::shared_ptr<ZKOSFenwaGifPhotoPreviewIccpController> ZKOSFenwaGifPhotoPreviewIccpController::create()
{
    // Plain new is used because the constructor is protected, where std::make_shared cannot reach
    // it.
    return std::shared_ptr<ZKOSFenwaGifPhotoPreviewIccpController>(new ZKOSFenwaGifPhotoPreviewIccpController());
}

std::shared_ptr<ZKOSFenwaGifPhotoPreviewIccpController> ZKOSFenwaGifPhotoPreviewIccpController::self()
{
    return std::static_pointer_cast<ZKOSFenwaGifPhotoPreviewIccpController>(shared_from_this());
}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaGifPhotoPreviewIccpController::picker() const
{
    // Gives null both outside a navigation controller and inside one that is not this picker, so
    // callers test the result before use.
    return std::dynamic_pointer_cast<ZKOSFenwaImagePickerIccpController>(navigationController());
}

void ZKOSFenwaGifPhotoPreviewIccpController::viewDidLoad()
{
    tov::ViewController::viewDidLoad();
    view()->setBackgroundColor(tov::Color(0, 0, 0));
    // A picker's needShowStatusBar replaces whatever was set on this screen; outside a picker the
    // screen's own value stands.
    if (auto imagePicker = picker()) {
        needShowStatusBar = imagePicker->needShowStatusBar;
        setTitle("GIF " + imagePicker->previewBtnTitleStr);
    }
    configPreviewView();
    configBottomToolBar();
}

void ZKOSFenwaGifPhotoPreviewIccpController::viewWillAppear(bool animated)
{
    tov::ViewController::viewWillAppear(animated);
    m_statusBarHidden = false;
}

void ZKOSFenwaGifPhotoPreviewIccpController::configPreviewView()
{
    m_previewView = ZKOSFenwaPhotoPreviewIccpView::create(view()->bounds());
    m_previewView->setModel(model);
    // The controller owns the preview view and the view owns this block, so a strong capture would
    // form a cycle that keeps both alive.
    std::weak_ptr<ZKOSFenwaGifPhotoPreviewIccpController> weak = self();
    m_previewView->singleTapGestureBlock = [weak] {
        if (auto controller = weak.lock())
            controller->signleTapAction();
    };
    view()->addSubview(m_previewView);
}

void ZKOSFenwaGifPhotoPreviewIccpController::configBottomToolBar()
{
    m_toolBar = tov::View::create();
    m_toolBar->setBackgroundColor(toolBarColor());

    m_doneButton = tov::Button::create();
    m_doneButton->titleLabel()->setFont(tov::Font::systemFont(16));
    m_doneButton->addTarget(self(), &ZKOSFenwaGifPhotoPreviewIccpController::doneButtonClick, tov::ControlEventTouchUpInside);
    auto imagePicker = picker();
    if (imagePicker) {
        m_doneButton->setTitle(imagePicker->doneBtnTitleStr, tov::ControlStateNormal);
        m_doneButton->setTitleColor(imagePicker->oKButtonTitleColorNormal, tov::ControlStateNormal);
    } else {
        m_doneButton->setTitle("Done", tov::ControlStateNormal);
        m_doneButton->setTitleColor(standaloneDoneColor(), tov::ControlStateNormal);
    }
    m_toolBar->addSubview(m_doneButton);

    m_byteLabel = tov::Label::create({ { 10, 0 }, { 100, kToolBarHeight } });
    m_byteLabel->setTextColor(tov::Color(1, 1, 1));
    m_byteLabel->setFont(tov::Font::systemFont(13));
    m_toolBar->addSubview(m_byteLabel);
    if (model) {
        // The byte count arrives through a callback; holding the label weakly lets a late answer
        // be dropped once the screen has gone.
        std::weak_ptr<tov::Label> label = m_byteLabel;
        ZKOSFenwaImageIccpManager::manager()->getPhotosBytesWithArrayCompletion({ model }, [label](std::string totalBytes) {
            if (auto shown = label.lock())
                shown->setText(totalBytes);
        });
    }
    view()->addSubview(m_toolBar);
    // The caller's block runs last, when both views are configured and in place, so what it
    // changes is not overwritten by the defaults above.
    if (imagePicker && imagePicker->gifPreviewPageUIConfigBlock)
        imagePicker->gifPreviewPageUIConfigBlock({ m_toolBar, m_doneButton });
}

void ZKOSFenwaGifPhotoPreviewIccpController::viewDidLayoutSubviews()
{
    tov::ViewController::viewDidLayoutSubviews();
    const tov::Rect bounds = view()->bounds();
    m_previewView->setFrame(bounds);
    // The bar grows by the bottom safe area while its button stays 44 high at the top: with an
    // inset of 34 the bar is 78 high and starts 78 above the bottom edge.
    const double barHeight = kToolBarHeight + FenwaCommonTools::fenwa_safeAreaInsets().bottom;
    m_toolBar->setFrame({ { 0, bounds.size.height - barHeight }, { bounds.size.width, barHeight } });
    m_doneButton->sizeToFit();
    const double doneWidth = std::max(m_doneButton->frame().size.width, kDoneMinimumWidth);
    m_doneButton->setFrame({ { bounds.size.width - m_doneButton->frame().size.width - kDoneRightMargin, 0 }, { doneWidth, kToolBarHeight } });
    if (auto imagePicker = picker(); imagePicker && imagePicker->gifPreviewPageDidLayoutSubviewsBlock)
        imagePicker->gifPreviewPageDidLayoutSubviewsBlock({ m_toolBar, m_doneButton });
}

void ZKOSFenwaGifPhotoPreviewIccpController::signleTapAction()
{
    // The tool bar's own state decides the direction, so the navigation bar is brought into line
    // with it even if the two differed before.
    const bool hide = !m_toolBar->isHidden();
    m_toolBar->setHidden(hide);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(hide);
    if (needShowStatusBar)
        m_statusBarHidden = hide;
}

void ZKOSFenwaGifPhotoPreviewIccpController::doneButtonClick(tov::Control&)
{
    auto imagePicker = picker();
    if (imagePicker && imagePicker->autoDismiss) {
        // The screen stays alive through the dismissal: the picker holds it until then.
        imagePicker->dismissViewController(true, [keep = self()] { keep->callDelegateMethod(); });
        return;
    }
    callDelegateMethod();
}

void ZKOSFenwaGifPhotoPreviewIccpController::callDelegateMethod()
{
    auto imagePicker = picker();
    // Without a model there is no asset to report, so neither the delegate nor the handle is
    // called.
    if (!imagePicker || !model)
        return;
    auto animatedImage = m_previewView->imageView()->image();
    if (auto delegate = imagePicker->pickerDelegate())
        delegate->imagePickerControllerDidFinishPickingGifImageSourceAssets(*imagePicker, animatedImage, model->asset);
    if (imagePicker->didFinishPickingGifImageHandle)
        imagePicker->didFinishPickingGifImageHandle(animatedImage, model->asset);
}
