/*
 * Turns a tap on the camera cell into one of two endings: the alert that leads to the settings, or
 * the attempt to open the camera. takePhoto goes straight to one of them, or asks the user first
 * and goes on from the answer. The object's only state is a weak reference to the picker, which
 * each ending locks for itself.
 */
#include "picker/screens/FenwaPhotoGridCamera.h"

#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/FenwaDeviceCapabilities.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/AlertController.h"

void FenwaPhotoGridCamera::takePhoto() const
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridCamera::takePhoto");
    switch (FenwaDeviceCapabilities::cameraAuthorizationStatus()) {
    case FenwaCaptureAuthorizationStatus::Restricted:
    case FenwaCaptureAuthorizationStatus::Denied:
        showCameraAccessAlert();
        return;
    // The callback keeps its own copy of this object, because the grid calls takePhoto on a
    // temporary that is gone once the call returns. A refusal shows nothing here.
    case FenwaCaptureAuthorizationStatus::NotDetermined: {
        // The answer comes on the main queue, where the camera opens.
        FenwaDeviceCapabilities::requestCameraAccess([camera = *this](bool granted) {
            if (granted)
                camera.openCamera();
        });
        return;
    }
    case FenwaCaptureAuthorizationStatus::Authorized:
        openCamera();
        return;
    }
}

void FenwaPhotoGridCamera::showCameraAccessAlert() const
{
    auto picker = m_picker.lock();
    if (!picker)
        return;
    auto alert = tov::AlertController::create(FenwaImagePicker::fenwa_localizedStringForKey("Can not use camera"),
        FenwaImagePicker::fenwa_localizedFormat("Please allow %@ to access your camera in \"Settings -> Privacy -> Camera\"",
            FenwaCommonTools::fenwa_getAppName().value_or("")),
        tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create(FenwaImagePicker::fenwa_localizedStringForKey("Cancel"), tov::AlertActionStyle::Cancel));
    // The app's page in the system settings, where its access is granted.
    alert->addAction(tov::AlertAction::create(FenwaImagePicker::fenwa_localizedStringForKey("Setting"), tov::AlertActionStyle::Default,
        [weakPicker = m_picker](tov::AlertAction&) {
            // The picker presents this alert, so a strong hold on the picker in the alert's button
            // could keep both alive.
            if (auto strong = weakPicker.lock())
                strong->settingBtnClick();
        }));
    picker->presentViewController(alert, true);
}

void FenwaPhotoGridCamera::openCamera() const
{
    auto picker = m_picker.lock();
    if (!picker)
        return;
    // Without a camera nothing can be taken or saved: the user is told so.
    if (!FenwaDeviceCapabilities::isCameraAvailable()) {
        picker->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("Can not use camera"));
        return;
    }
    // Checked at build time: if isCameraAvailable ever becomes true, the build stops here.
    static_assert(!FenwaDeviceCapabilities::isCameraAvailable(), "a device with a camera needs a camera screen to open here");
}
