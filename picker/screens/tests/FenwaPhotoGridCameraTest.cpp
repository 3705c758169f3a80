/*
 * Checks what a tap on the camera cell leads to for each camera permission, and what happens when
 * the answer comes too late. The permission and the answer to a request are set through an
 * override, so no system prompt is involved. The outcome is read from the alert that the picker
 * presents and from a running count of access requests.
 */
#include "picker/screens/FenwaPhotoGridCamera.h"
#include "picker/screens/FenwaDeviceCapabilities.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

namespace {

using Permission = FenwaCaptureAuthorizationStatus;

// The camera path on its own, over a picker on screen (this device has no camera).
class GridCamera : public picker_test::PickerScreens {
protected:
    void SetUp() override
    {
        PickerScreens::SetUp();
        openLibrary();
        present(makePicker(9, false, false));
    }
    void TearDown() override
    {
        // The override is static and would carry over into the next test.
        FenwaDeviceCapabilities::setCameraPermissionOverride(std::nullopt);
        PickerScreens::TearDown();
    }
    // The alert the picker shows, as "title: buttons".
    std::string shownAlert() const
    {
        // The cast gives null both when nothing is presented and when it is something other than
        // an alert.
        auto alert = std::dynamic_pointer_cast<tov::AlertController>(picker->presentedViewController());
        if (!alert)
            return "none";
        std::string text = alert->title() + ":";
        for (const auto& action : alert->actions())
            text += " " + action->title();
        return text;
    }
};

TEST_F(GridCamera, ThePermissionDecidesWhatATapSaysAndOnlyAnUndecidedOneIsAsked)
{
    struct Case {
        const char* name;
        // The status, then the answer given if access is asked for. The restricted and denied rows
        // carry a true that must not matter.
        FenwaDeviceCapabilities::CameraPermission permission;
        std::string alert;
        int asked;
    };
    const Case cases[] = {
        { "restricted", { Permission::Restricted, true }, "Can not use camera: Cancel Setting", 0 },
        { "denied", { Permission::Denied, true }, "Can not use camera: Cancel Setting", 0 },
        { "authorised: no camera to open", { Permission::Authorized, false }, "Can not use camera: OK", 0 },
        { "undecided, refused when asked", { Permission::NotDetermined, false }, "none", 1 },
        { "undecided, granted when asked", { Permission::NotDetermined, true }, "Can not use camera: OK", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FenwaDeviceCapabilities::setCameraPermissionOverride(c.permission);
        // The count keeps growing across rows and tests, so only the difference is compared.
        const int askedBefore = FenwaDeviceCapabilities::cameraAccessRequestCount();
        // The camera object is a temporary that is gone after this statement, so whatever follows
        // later must work without it.
        FenwaPhotoGridCamera(picker).takePhoto();
        driver->advance(1);
        EXPECT_EQ(shownAlert(), c.alert);
        EXPECT_EQ(FenwaDeviceCapabilities::cameraAccessRequestCount() - askedBefore, c.asked);
        // An alert left up would be read as the next row's result.
        if (picker->presentedViewController())
            picker->dismissViewController(false);
        driver->runUntilIdle();
    }
}

TEST_F(GridCamera, AGrantThatComesAfterThePickerHasGoneOpensNothing)
{
    FenwaDeviceCapabilities::setCameraPermissionOverride(FenwaDeviceCapabilities::CameraPermission { Permission::NotDetermined, true });
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> gone = picker;
    FenwaPhotoGridCamera(picker).takePhoto();
    // The host's presentation and the fixture's own pointer are both let go before time advances.
    // The weak pointer then shows that the pending request does not keep the picker alive.
    host->dismissViewController(false);
    picker.reset();
    driver->advance(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

}
