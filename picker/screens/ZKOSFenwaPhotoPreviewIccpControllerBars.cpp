// The photo preview pager's bars: the top bar with Back, the select button and the
// selection index; the tool bar with Full image, the selection count and Done; and, in
// crop mode, the crop frame over the page.

#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/ZKOSFenwaImageCropIccpManager.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"
#include "picker/screens/internal/FenwaPhotoPreviewBarStyle.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

using namespace FenwaPhotoPreviewBarStyle;

// Builds the views laid over the pager's page: the two bars and, when a single photo is picked for
// cropping, the crop frame. Titles, images and colours are read from the picker at build time;
// without a picker the controls are still made, but the select button and the selection count stay
// hidden. No frames are set for the bars here, so laying them out is a separate step. The crop
// frame raises both bars above itself, so the bars have to be built first. Taps lead to the
// pager's own action methods.
void ZKOSFenwaPhotoPreviewIccpController::configCustomNaviBar()
{
    auto imagePicker = picker();
    m_naviBar = tov::View::create();
    m_naviBar->setBackgroundColor(barColor());

    m_backButton = tov::Button::create();
    m_backButton->accessibilityIdentifier = "previewBack";
    m_backButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("zkos_navi_eoes_back"), tov::ControlStateNormal);
    m_backButton->setTitleColor(tov::Color(1, 1, 1), tov::ControlStateNormal);
    m_backButton->addTarget(self(), &ZKOSFenwaPhotoPreviewIccpController::backButtonClick, tov::ControlEventTouchUpInside);

    m_selectButton = tov::Button::create();
    m_selectButton->accessibilityIdentifier = "previewSelect";
    if (imagePicker) {
        m_selectButton->setImage(imagePicker->photoDefImage, tov::ControlStateNormal);
        m_selectButton->setImage(imagePicker->photoSelImage, tov::ControlStateSelected);
    }
    m_selectButton->imageView()->setClipsToBounds(true);
    // The insets go top, left, bottom, right: 10 points come off the image's height above and
    // below, and aspect fit then scales the icon into what is left.
    m_selectButton->setImageEdgeInsets({ 10, 0, 10, 0 });
    m_selectButton->imageView()->setContentMode(tov::ContentMode::ScaleAspectFit);
    m_selectButton->addTarget(self(), &ZKOSFenwaPhotoPreviewIccpController::select, tov::ControlEventTouchUpInside);
    m_selectButton->setHidden(!imagePicker || !imagePicker->showSelectBtn());

    m_indexLabel = tov::Label::create();
    m_indexLabel->setAdjustsFontSizeToFitWidth(true);
    m_indexLabel->setFont(tov::Font::systemFont(14));
    m_indexLabel->setTextColor(tov::Color(1, 1, 1));
    m_indexLabel->setTextAlignment(tov::TextAlignment::Center);
    // The label is added after the select button and so lies above it; with interaction off, a
    // touch on the number reaches the button where the two overlap.
    m_indexLabel->userInteractionEnabled = false;

    m_naviBar->addSubview(m_selectButton);
    m_naviBar->addSubview(m_indexLabel);
    m_naviBar->addSubview(m_backButton);
    view()->addSubview(m_naviBar);
}

void ZKOSFenwaPhotoPreviewIccpController::configBottomToolBar()
{
    auto imagePicker = picker();
    m_toolBar = tov::View::create();
    m_toolBar->setBackgroundColor(barColor());

    // When the picker does not offer full images, the button and its label stay null, so code that
    // uses them has to check first, as the addSubview step below does.
    if (imagePicker && imagePicker->allowPickingOriginalPhoto) {
        m_originalPhotoButton = tov::Button::create();
        // The icon shifts 10 points away from the title: the left inset is negative when text runs
        // left to right and positive when it runs right to left.
        m_originalPhotoButton->setImageEdgeInsets(FenwaCommonTools::fenwa_isRightToLeftLayout() ? tov::EdgeInsets { 0, 10, 0, 0 }
                                                                                                : tov::EdgeInsets { 0, -10, 0, 0 });
        m_originalPhotoButton->titleLabel()->setFont(tov::Font::systemFont(13));
        m_originalPhotoButton->setTitle(imagePicker->fullImageBtnTitleStr, tov::ControlStateNormal);
        m_originalPhotoButton->setTitle(imagePicker->fullImageBtnTitleStr, tov::ControlStateSelected);
        m_originalPhotoButton->setTitleColor(tov::Color(2 / 3.0, 2 / 3.0, 2 / 3.0), tov::ControlStateNormal);
        m_originalPhotoButton->setTitleColor(tov::Color(1, 1, 1), tov::ControlStateSelected);
        m_originalPhotoButton->setImage(imagePicker->photoPreviewOriginDefImage, tov::ControlStateNormal);
        m_originalPhotoButton->setImage(imagePicker->photoOriginSelImage, tov::ControlStateSelected);
        m_originalPhotoButton->addTarget(self(), &ZKOSFenwaPhotoPreviewIccpController::originalPhotoButtonClick,
            tov::ControlEventTouchUpInside);
        m_originalPhotoButton->setSelected(m_isSelectOriginalPhoto);

        m_originalPhotoLabel = tov::Label::create();
        m_originalPhotoLabel->setTextAlignment(tov::TextAlignment::Left);
        m_originalPhotoLabel->setFont(tov::Font::systemFont(13));
        m_originalPhotoLabel->setTextColor(tov::Color(1, 1, 1));
        m_originalPhotoButton->addSubview(m_originalPhotoLabel);
        if (m_isSelectOriginalPhoto)
            showPhotoBytes();
    }

    m_doneButton = tov::Button::create();
    m_doneButton->accessibilityIdentifier = "previewDone";
    m_doneButton->titleLabel()->setFont(tov::Font::systemFont(16));
    // The pager owns the button and the button owns this action, so a strong capture would be a
    // cycle that keeps the pager alive.
    m_doneButton->addAction([weak = std::weak_ptr<ZKOSFenwaPhotoPreviewIccpController>(self())](tov::Control&) {
        if (auto pager = weak.lock())
            pager->doneButtonClick();
    },
        tov::ControlEventTouchUpInside);
    if (imagePicker) {
        m_doneButton->setTitle(imagePicker->doneBtnTitleStr, tov::ControlStateNormal);
        m_doneButton->setTitleColor(imagePicker->oKButtonTitleColorNormal, tov::ControlStateNormal);
    }

    m_numberImageView = tov::ImageView::create();
    if (imagePicker)
        m_numberImageView->setImage(imagePicker->photoNumberIconImage);
    m_numberImageView->setClipsToBounds(true);
    m_numberImageView->setContentMode(tov::ContentMode::ScaleAspectFit);
    // Nothing picked means no badge: icon and number start hidden together, and the number copies
    // the icon's state so that the two cannot differ here.
    m_numberImageView->setHidden(!imagePicker || imagePicker->selectedModels().empty());

    m_numberLabel = tov::Label::create();
    m_numberLabel->setFont(tov::Font::systemFont(15));
    m_numberLabel->setAdjustsFontSizeToFitWidth(true);
    m_numberLabel->setTextColor(tov::Color(1, 1, 1));
    m_numberLabel->setTextAlignment(tov::TextAlignment::Center);
    m_numberLabel->setText(std::to_string(imagePicker ? imagePicker->selectedModels().size() : 0));
    m_numberLabel->setHidden(m_numberImageView->isHidden());
    auto numberTap = tov::TapGestureRecognizer::create([weak = std::weak_ptr<ZKOSFenwaPhotoPreviewIccpController>(self())](tov::GestureRecognizer&) {
        if (auto pager = weak.lock())
            pager->doneButtonClick();
    });
    m_numberLabel->addGestureRecognizer(numberTap);

    if (m_originalPhotoButton)
        m_toolBar->addSubview(m_originalPhotoButton);
    m_toolBar->addSubview(m_doneButton);
    m_toolBar->addSubview(m_numberImageView);
    m_toolBar->addSubview(m_numberLabel);
    view()->addSubview(m_toolBar);
}

void ZKOSFenwaPhotoPreviewIccpController::configCropView()
{
    auto imagePicker = picker();
    // The frame is for picking one photo, so a limit above 1, cropping switched off or photos not
    // allowed ends here. An overlay built earlier is left in place by this return.
    if (!imagePicker || imagePicker->maxImagesCount() > 1 || !imagePicker->allowCrop() || !imagePicker->allowPickingImage())
        return;
    const tov::Rect cropRect = imagePicker->cropRect();
    // Adding the overlay lays the view out again: build it only when what it shows changed.
    if (m_cropView && m_cropView->frame() == cropRect && m_cropBgView->frame() == view()->bounds())
        return;
    // A changed crop rectangle or page size gets a new overlay; the old views leave first, or two
    // frames would be drawn over each other.
    if (m_cropBgView)
        m_cropBgView->removeFromSuperview();
    if (m_cropView)
        m_cropView->removeFromSuperview();
    m_cropBgView = tov::View::create(view()->bounds());
    // Touches must pass through the overlay, or the photo under it could not be dragged or zoomed
    // into the frame.
    m_cropBgView->userInteractionEnabled = false;
    m_cropBgView->setBackgroundColor(tov::Color(0, 0, 0, 0));
    view()->addSubview(m_cropBgView);
    ZKOSFenwaImageCropIccpManager::overlayClippingWithViewCropRectContainerViewNeedCircleCrop(*m_cropBgView, cropRect, *view(),
        imagePicker->needCircleCrop);

    m_cropView = tov::View::create(cropRect);
    m_cropView->userInteractionEnabled = false;
    m_cropView->setBackgroundColor(tov::Color(0, 0, 0, 0));
    m_cropView->layer()->setBorderColor(tov::Color(1, 1, 1));
    m_cropView->layer()->setBorderWidth(1);
    if (imagePicker->needCircleCrop) {
        // Half the width as radius turns a square frame into a circle: 300 by 300 points gets a
        // radius of 150.
        m_cropView->layer()->setCornerRadius(cropRect.size.width / 2);
        m_cropView->setClipsToBounds(true);
    }
    view()->addSubview(m_cropView);
    // The picker's hook runs after the border and corners are set, so what it sets on the frame
    // wins.
    if (imagePicker->cropViewSettingBlock)
        imagePicker->cropViewSettingBlock(*m_cropView);
    // The overlay views were just added on top of everything; without this step they would cover
    // the bars.
    view()->bringSubviewToFront(m_naviBar.get());
    view()->bringSubviewToFront(m_toolBar.get());
}
