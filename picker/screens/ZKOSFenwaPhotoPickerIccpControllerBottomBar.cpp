// The grid's bottom bar: Preview, the optional Full image toggle with the picked
// items' size, and Done with the selected count; built once the items are shown, its
// state follows the picker's selection.

#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/FenwaPickerBottomBarState.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TapGestureRecognizer.h"

void ZKOSFenwaPhotoPickerIccpController::configBottomToolBar()
{
    auto p = picker();
    if (m_bottomToolBar || !p || !p->showSelectBtn())
        return;
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    auto on = [weak](void (ZKOSFenwaPhotoPickerIccpController::*action)()) {
        return [weak, action](tov::Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        };
    };
    const auto state = FenwaPickerBottomBarState::forSelection(p->selectedModels().size(), p->alwaysEnableDoneBtn, isSelectOriginalPhoto);

    m_bottomToolBar = tov::View::create();
    m_bottomToolBar->accessibilityIdentifier = "picker.bottomBar";
    m_bottomToolBar->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());

    m_previewButton = tov::Button::create();
    m_previewButton->titleLabel()->setFont(tov::Font::systemFont(16));
    m_previewButton->addAction(on(&ZKOSFenwaPhotoPickerIccpController::previewButtonClick), tov::ControlEventTouchUpInside);
    m_previewButton->setTitle(p->previewBtnTitleStr, tov::ControlStateNormal);
    m_previewButton->setTitle(p->previewBtnTitleStr, tov::ControlStateDisabled);
    m_previewButton->setTitleColor(tov::SystemColor::label(), tov::ControlStateNormal);
    m_previewButton->setTitleColor(tov::Color::lightGray(), tov::ControlStateDisabled);
    m_previewButton->setEnabled(state.previewEnabled);

    if (p->allowPickingOriginalPhoto) {
        m_originalPhotoButton = tov::Button::create();
        m_originalPhotoButton->setImageEdgeInsets({ 0, -10, 0, 0 });
        m_originalPhotoButton->titleLabel()->setFont(tov::Font::systemFont(16));
        m_originalPhotoButton->addAction(on(&ZKOSFenwaPhotoPickerIccpController::originalPhotoButtonClick), tov::ControlEventTouchUpInside);
        m_originalPhotoButton->setTitle(p->fullImageBtnTitleStr, tov::ControlStateNormal);
        m_originalPhotoButton->setTitle(p->fullImageBtnTitleStr, tov::ControlStateSelected);
        m_originalPhotoButton->setTitleColor(tov::Color::lightGray(), tov::ControlStateNormal);
        m_originalPhotoButton->setTitleColor(tov::SystemColor::label(), tov::ControlStateSelected);
        m_originalPhotoButton->setImage(p->photoOriginDefImage, tov::ControlStateNormal);
        m_originalPhotoButton->setImage(p->photoOriginSelImage, tov::ControlStateSelected);
        m_originalPhotoButton->imageView()->setContentMode(tov::ContentMode::ScaleAspectFit);
        m_originalPhotoButton->imageView()->setClipsToBounds(true);
        m_originalPhotoButton->setSelected(isSelectOriginalPhoto);
        m_originalPhotoButton->setEnabled(state.originalPhotoEnabled);
        m_originalPhotoLabel = tov::Label::create();
        m_originalPhotoLabel->setTextAlignment(tov::TextAlignment::Left);
        m_originalPhotoLabel->setFont(tov::Font::systemFont(16));
        m_originalPhotoLabel->setTextColor(tov::SystemColor::label());
        if (isSelectOriginalPhoto)
            getSelectedPhotoBytes();
    }

    m_doneButton = tov::Button::create();
    m_doneButton->accessibilityIdentifier = "picker.done";
    m_doneButton->titleLabel()->setFont(tov::Font::systemFont(16));
    m_doneButton->addAction(on(&ZKOSFenwaPhotoPickerIccpController::doneButtonClick), tov::ControlEventTouchUpInside);
    m_doneButton->setTitle(p->doneBtnTitleStr, tov::ControlStateNormal);
    m_doneButton->setTitle(p->doneBtnTitleStr, tov::ControlStateDisabled);
    m_doneButton->setTitleColor(p->oKButtonTitleColorNormal, tov::ControlStateNormal);
    m_doneButton->setTitleColor(p->oKButtonTitleColorDisabled, tov::ControlStateDisabled);
    m_doneButton->setEnabled(state.doneEnabled);

    m_numberImageView = tov::ImageView::create();
    m_numberImageView->setImage(p->photoNumberIconImage);
    m_numberImageView->setClipsToBounds(true);
    m_numberImageView->setContentMode(tov::ContentMode::ScaleAspectFit);
    m_numberImageView->setBackgroundColor(tov::Color::clear());
    m_numberImageView->setHidden(!state.countShown);
    m_numberLabel = tov::Label::create();
    m_numberLabel->accessibilityIdentifier = "picker.count";
    m_numberLabel->setFont(tov::Font::systemFont(15));
    m_numberLabel->setAdjustsFontSizeToFitWidth(true);
    m_numberLabel->setTextColor(tov::Color::white());
    m_numberLabel->setTextAlignment(tov::TextAlignment::Center);
    m_numberLabel->setText(state.countText);
    m_numberLabel->setHidden(!state.countShown);
    m_numberLabel->addGestureRecognizer(tov::TapGestureRecognizer::create([weak](tov::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->doneButtonClick();
    }));

    m_divideLine = tov::View::create();
    const bool dark = traitCollection().style == tov::UserInterfaceStyle::Dark;
    const double grey = dark ? 0.39215686274509803 : 0.8705882352941177;
    m_divideLine->setBackgroundColor(tov::Color(grey, grey, grey));

    m_bottomToolBar->addSubview(m_divideLine);
    m_bottomToolBar->addSubview(m_previewButton);
    m_bottomToolBar->addSubview(m_doneButton);
    m_bottomToolBar->addSubview(m_numberImageView);
    m_bottomToolBar->addSubview(m_numberLabel);
    if (m_originalPhotoButton)
        m_bottomToolBar->addSubview(m_originalPhotoButton);
    view()->addSubview(m_bottomToolBar);
    if (m_originalPhotoButton)
        m_originalPhotoButton->addSubview(m_originalPhotoLabel);
    view()->setNeedsLayout();
    if (p->photoPickerPageUIConfigBlock)
        p->photoPickerPageUIConfigBlock(pageViews());
}

ZKOSFenwaImagePickerIccpController::PhotoPickerPageViews ZKOSFenwaPhotoPickerIccpController::pageViews()
{
    return { .doneButton = m_doneButton,
        .collectionView = m_collectionView,
        .bottomToolBar = m_bottomToolBar,
        .previewButton = m_previewButton,
        .originalPhotoButton = m_originalPhotoButton,
        .originalPhotoLabel = m_originalPhotoLabel,
        .numberImageView = m_numberImageView,
        .numberLabel = m_numberLabel,
        .divideLine = m_divideLine };
}

void ZKOSFenwaPhotoPickerIccpController::refreshBottomToolBarStatus()
{
    auto p = picker();
    if (!p || !m_bottomToolBar)
        return;
    const auto state = FenwaPickerBottomBarState::forSelection(p->selectedModels().size(), p->alwaysEnableDoneBtn, isSelectOriginalPhoto);
    m_previewButton->setEnabled(state.previewEnabled);
    m_doneButton->setEnabled(state.doneEnabled);
    m_numberImageView->setHidden(!state.countShown);
    m_numberLabel->setHidden(!state.countShown);
    m_numberLabel->setText(state.countText);
    if (m_originalPhotoButton) {
        m_originalPhotoButton->setEnabled(state.originalPhotoEnabled);
        m_originalPhotoButton->setSelected(state.originalPhotoSelected);
        m_originalPhotoLabel->setHidden(!state.originalPhotoSizeShown);
    }
    if (isSelectOriginalPhoto)
        getSelectedPhotoBytes();
    if (p->photoPickerPageDidRefreshStateBlock)
        p->photoPickerPageDidRefreshStateBlock(pageViews());
}

void ZKOSFenwaPhotoPickerIccpController::originalPhotoButtonClick()
{
    if (!m_originalPhotoButton)
        return;
    m_originalPhotoButton->setSelected(!m_originalPhotoButton->isSelected());
    isSelectOriginalPhoto = m_originalPhotoButton->isSelected();
    m_originalPhotoLabel->setHidden(!isSelectOriginalPhoto);
    if (isSelectOriginalPhoto)
        getSelectedPhotoBytes();
}

void ZKOSFenwaPhotoPickerIccpController::getSelectedPhotoBytes()
{
    auto p = picker();
    if (!p)
        return;
    if (!FenwaPickerBottomBarState::showsOriginalPhotoSize(FenwaImagePickerConfig::sharedInstance()->preferredLanguage().value_or(std::string()), view()->bounds().width()))
        return;
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    ZKOSFenwaImageIccpManager::manager()->getPhotosBytesWithArrayCompletion(p->selectedModels(), [weak](std::string totalBytes) {
        auto self = weak.lock();
        if (self && self->m_originalPhotoLabel)
            self->m_originalPhotoLabel->setText("(" + totalBytes + ")");
    });
}
