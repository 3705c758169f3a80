#pragma once

// The photo grid's camera cell at work: the camera permission decides. Refused or
// restricted gives "Can not use camera" with Cancel and Setting (the app's page in the
// system settings); not yet decided asks, and a grant opens the camera on the main
// queue. This device has no camera, so opening it ends in "Can not use camera" and
// nothing is ever taken or saved. Main thread only; the alerts are the picker's, and
// an answer that comes after the picker has gone is dropped.

#include <memory>

class ZKOSFenwaImagePickerIccpController;

class FenwaPhotoGridCamera {
public:
    explicit FenwaPhotoGridCamera(std::weak_ptr<ZKOSFenwaImagePickerIccpController> picker)
        : m_picker(std::move(picker))
    {
    }

    // What a tap on the camera cell does.
    void takePhoto() const;

private:
    void showCameraAccessAlert() const;
    void openCamera() const;

    std::weak_ptr<ZKOSFenwaImagePickerIccpController> m_picker;
};
