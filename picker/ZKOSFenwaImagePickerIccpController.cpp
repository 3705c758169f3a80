/*
 * Builds a picker from its caller's options and keeps dependent options in step. A setter stores
 * its value, then adjusts the options that hang on it or passes the value on to the shared
 * configuration. Pickers share that configuration, so the one created or changed last decides
 * these flags.
 */
#include "picker/ZKOSFenwaImagePickerIccpController.h"

#include "picker/FenwaImagePickerConfig.h"

#include <algorithm>

namespace {

// What a maximum below 1 becomes.
constexpr int64_t kDefaultMaxImagesCount = 9;

int64_t clampedColumnNumber(int64_t columns)
{
    if (columns < 3)
        return 2;
    return std::min<int64_t>(columns, 6);
}

}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaImagePickerIccpController::create(int64_t maxImagesCount,
    int64_t columnNumber, std::weak_ptr<FenwaImagePickerControllerDelegate> delegate, bool pushPhotoPickerVc)
{
    // The constructor is protected, so std::make_shared could not call it.
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker(new ZKOSFenwaImagePickerIccpController());
    picker->m_pickerDelegate = std::move(delegate);
    picker->m_pushPhotoPickerVc = pushPhotoPickerVc;
    picker->m_columnNumber = clampedColumnNumber(columnNumber);
    // Goes through the setter for its side effects: a maximum of 0 becomes 9, which also turns the
    // select buttons on.
    picker->setMaxImagesCount(maxImagesCount < 1 ? kDefaultMaxImagesCount : maxImagesCount);
    // The picker shows and hides the status bar itself, so it covers the whole screen.
    picker->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    // Writes the picking defaults out, replacing what an earlier picker left there.
    auto config = FenwaImagePickerConfig::sharedInstance();
    config->setAllowPickingImage(picker->m_allowPickingImage);
    config->setAllowPickingVideo(picker->m_allowPickingVideo);
    return picker;
}

void ZKOSFenwaImagePickerIccpController::setMaxImagesCount(int64_t count)
{
    m_maxImagesCount = count;
    // Going back to 1 undoes neither change; the select buttons stay on until
    // setShowSelectBtn(false), which is then accepted.
    if (count > 1) {
        m_showSelectBtn = true;
        m_allowCrop = false;
    }
}

void ZKOSFenwaImagePickerIccpController::setShowSelectBtn(bool show)
{
    if (!show && m_maxImagesCount > 1)
        return;
    m_showSelectBtn = show;
}

void ZKOSFenwaImagePickerIccpController::setAllowPickingVideo(bool allow)
{
    m_allowPickingVideo = allow;
    FenwaImagePickerConfig::sharedInstance()->setAllowPickingVideo(allow);
    // Allowing videos again does not bring recording back; the caller has to set allowTakeVideo
    // itself.
    if (!allow)
        allowTakeVideo = false;
}

void ZKOSFenwaImagePickerIccpController::setAllowPickingImage(bool allow)
{
    m_allowPickingImage = allow;
    FenwaImagePickerConfig::sharedInstance()->setAllowPickingImage(allow);
    if (!allow)
        allowTakePicture = false;
}

void ZKOSFenwaImagePickerIccpController::setShowPhotoCannotSelectLayer(bool show)
{
    m_showPhotoCannotSelectLayer = show;
    FenwaImagePickerConfig::sharedInstance()->setShowPhotoCannotSelectLayer(show);
}
