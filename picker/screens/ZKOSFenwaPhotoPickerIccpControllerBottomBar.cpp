// The grid's bottom bar (FenwaPickerBottomBar): built once the items are shown, its
// state follows the picker's selection, and the Full image toggle asks for the picked
// items' size.

#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/FenwaPickerBottomBarState.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"

// Builds the bar at most once: it returns early when a bar exists, the picker is gone or select
// buttons are switched off. Without a bar, the refresh and toggle below do nothing and pageViews()
// hands out the grid alone.
void ZKOSFenwaPhotoPickerIccpController::configBottomToolBar()
{
    auto p = picker();
    if (m_bottomBar || !p || !p->showSelectBtn())
        return;
    // This controller holds the bar and the bar gets these click callbacks, so a strong capture
    // would let the two keep each other alive. A click after the grid is gone finds an empty
    // pointer and does nothing.
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    auto on = [weak](void (ZKOSFenwaPhotoPickerIccpController::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock())
                ((*self).*action)();
        };
    };
    const auto state = FenwaPickerBottomBarState::forSelection(p->selectedModels().size(), p->alwaysEnableDoneBtn, isSelectOriginalPhoto);
    m_bottomBar = FenwaPickerBottomBar::create(*p, isSelectOriginalPhoto, state, traitCollection().style == tov::UserInterfaceStyle::Dark,
        { .preview = on(&ZKOSFenwaPhotoPickerIccpController::previewButtonClick),
            .originalPhoto = on(&ZKOSFenwaPhotoPickerIccpController::originalPhotoButtonClick),
            .done = on(&ZKOSFenwaPhotoPickerIccpController::doneButtonClick) });
    // With Full image already on when the bar is built, no toggle click will come to request the
    // size, so it is requested here.
    if (m_bottomBar->originalPhotoButton() && isSelectOriginalPhoto)
        getSelectedPhotoBytes();
    view()->addSubview(m_bottomBar->view());
    view()->setNeedsLayout();
    if (p->photoPickerPageUIConfigBlock)
        p->photoPickerPageUIConfigBlock(pageViews());
}

ZKOSFenwaImagePickerIccpController::PhotoPickerPageViews ZKOSFenwaPhotoPickerIccpController::pageViews()
{
    if (!m_bottomBar)
        return { .collectionView = collectionView() };
    return m_bottomBar->pageViews(collectionView());
}

void ZKOSFenwaPhotoPickerIccpController::refreshBottomToolBarStatus()
{
    auto p = picker();
    if (!p || !m_bottomBar)
        return;
    m_bottomBar->apply(FenwaPickerBottomBarState::forSelection(p->selectedModels().size(), p->alwaysEnableDoneBtn, isSelectOriginalPhoto));
    // The total belongs to the current selection, so a refresh with Full image on has to ask for
    // it again.
    if (isSelectOriginalPhoto)
        getSelectedPhotoBytes();
    if (p->photoPickerPageDidRefreshStateBlock)
        p->photoPickerPageDidRefreshStateBlock(pageViews());
}

void ZKOSFenwaPhotoPickerIccpController::originalPhotoButtonClick()
{
    if (!m_bottomBar || !m_bottomBar->originalPhotoButton())
        return;
    // The bar flips its own button and returns the new state. Storing that result keeps the flag,
    // which Done and the preview pager read, in step with what the button shows.
    isSelectOriginalPhoto = m_bottomBar->toggleOriginalPhoto();
    if (isSelectOriginalPhoto)
        getSelectedPhotoBytes();
}

void ZKOSFenwaPhotoPickerIccpController::getSelectedPhotoBytes()
{
    auto p = picker();
    if (!p)
        return;
    // Language and view width decide whether a size is shown. When it isn't, the byte count is not
    // requested either.
    if (!FenwaPickerBottomBarState::showsOriginalPhotoSize(FenwaImagePickerConfig::sharedInstance()->preferredLanguage().value_or(std::string()), view()->bounds().width()))
        return;
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    // The answer may arrive after the grid or its bar has gone, so both are checked before the
    // text is set.
    ZKOSFenwaImageIccpManager::manager()->getPhotosBytesWithArrayCompletion(p->selectedModels(), [weak](std::string totalBytes) {
        auto self = weak.lock();
        if (self && self->m_bottomBar)
            self->m_bottomBar->setOriginalPhotoSize(totalBytes);
    });
}
