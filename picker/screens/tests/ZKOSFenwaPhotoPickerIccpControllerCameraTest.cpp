/*
 * Checks when the grid offers its camera cell, where that cell stands, and what a tap on it
 * answers for each camera permission. The tests set the picker's options before presenting it, put
 * a permission in force through a static override, tap the cell and read the alert from the
 * picker's presented controller. Override and preferred language are shared beyond one test, so
 * the fixture clears both afterwards. Library count, grid names and delegate calls are compared
 * with the state at opening to show that a tap captured nothing.
 */
#include "picker/screens/FenwaDeviceCapabilities.h"
#include "picker/screens/ZKOSFenwaAlbumIccpCell.h"
#include "picker/screens/ZKOSFenwaAssetCameraIccpCell.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/services/PhotoAccessSettingsViewController.h"
#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Permission = FenwaCaptureAuthorizationStatus;

// The grid's camera cell on this device, which has no camera: which cell shows, and
// what a tap on it says for each camera permission.
class CameraCell : public picker_test::PickerScreens {
protected:
    void TearDown() override
    {
        // Both settings live outside the fixture; left in place, they would give the next test a
        // forced permission or German texts.
        FenwaDeviceCapabilities::setCameraPermissionOverride(std::nullopt);
        FenwaImagePickerConfig::sharedInstance()->setPreferredLanguage(std::nullopt);
        PickerScreens::TearDown();
    }
    // A one-photo library and a photos picker offering to take pictures, in the
    // repository's app bundle (the app's name is "Tovanique").
    void openPhotoGridWithCamera()
    {
        openLibrary();
        addPhoto("a.png");
        auto made = makePicker(9, false);
        // Options go in before the picker is presented, because the grid that opens with it
        // decides then whether it has a camera cell.
        made->allowTakePicture = true;
        present(made);
        ASSERT_NE(grid(), nullptr);
        // With the default newest-first order the camera cell is item 0 and the photo follows it,
        // which is why tapCamera can use a fixed index.
        ASSERT_TRUE(std::dynamic_pointer_cast<ZKOSFenwaAssetCameraIccpCell>(cellAt(0))) << driver->dump();
        // Taken after the photo is added, so the baseline is the library as the user finds it and
        // a saved capture would raise the count.
        assetsBefore = tov::PhotoAsset::fetchAssetsWithOptions().count();
    }
    void tapCamera()
    {
        driver->tap(*cellAt(0));
        driver->advance(1);
    }
    std::shared_ptr<tov::AlertController> alert() const
    {
        // The cast gives null both when nothing is presented and when something other than an
        // alert is, such as the settings page.
        return std::dynamic_pointer_cast<tov::AlertController>(picker->presentedViewController());
    }
    std::vector<std::string> alertButtons() const
    {
        std::vector<std::string> titles;
        // The alert is used here without a check, so a test must assert that one is showing before
        // it asks for the buttons.
        for (const auto& action : alert()->actions())
            titles.push_back(action->title());
        return titles;
    }
    void tapAlertButton(const std::string& title)
    {
        auto shown = alert();
        // A failed assertion leaves this helper but not the test that called it, so the test goes
        // on with its next line.
        ASSERT_NE(shown, nullptr);
        for (const auto& action : shown->actions()) {
            if (action->title() == title) {
                driver->tap(*shown->buttonForAction(*action));
                driver->advance(1);
                // Returning on the first match keeps the failure below for the case where no
                // action has the title.
                return;
            }
        }
        FAIL() << "no button " << title;
    }
    // Nothing was taken or saved: the library holds what it held, the grid what it showed.
    void expectNothingCaptured()
    {
        EXPECT_EQ(tov::PhotoAsset::fetchAssetsWithOptions().count(), assetsBefore);
        EXPECT_EQ(gridNames(), std::vector<std::string> { "a.png" });
        EXPECT_FALSE(grid()->isSavingMedia());
        // The delegate must stay silent too: an alert, whichever button closes it, is neither a
        // pick nor a cancel of the picker.
        EXPECT_TRUE(delegate->calls.empty());
    }

    size_t assetsBefore { 0 };
};

TEST_F(CameraCell, TheCellStandsFirstOnlyInTheCameraRollAndOnlyWhenWhatItTakesMayBePicked)
{
    openLibrary();
    const std::string photo = addPhoto("a.png");
    addVideo("b.mov");
    struct Case {
        const char* name;
        bool videos;
        // Runs on the new picker before it is presented. The order of the calls inside matters,
        // because one option can reset another.
        std::function<void(ZKOSFenwaImagePickerIccpController&)> configure;
        bool shown;
    };
    const Case cases[] = {
        { "photos, pictures allowed", false, [](auto& p) { p.allowTakePicture = true; }, true },
        { "photos, only movies allowed", false, [](auto& p) { p.allowTakeVideo = true; }, false },
        { "videos, movies allowed", true, [](auto& p) { p.allowTakeVideo = true; }, true },
        { "videos, only pictures allowed", true, [](auto& p) { p.allowTakePicture = true; }, false },
        { "videos, nothing allowed", true, [](auto&) {}, false },
        // Turning video picking off turns recording off; it comes back only when asked for again.
        { "videos, picking turned off and on again", true,
            [](auto& p) {
                p.allowTakeVideo = true;
                p.setAllowPickingVideo(false);
                p.setAllowPickingVideo(true);
            },
            false },
        { "videos, recording asked for again", true,
            [](auto& p) {
                // The same calls as in the case above, but recording is allowed after the call
                // that clears it, and turning picking back on leaves it set.
                p.setAllowPickingVideo(false);
                p.allowTakeVideo = true;
                p.setAllowPickingVideo(true);
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = makePicker(9, c.videos);
        c.configure(*made);
        present(made);
        ASSERT_NE(grid(), nullptr);
        // Asks the grid as data source, so the number covers its items whether or not their cells
        // have been laid out.
        const int64_t items = grid()->collectionViewNumberOfItemsInSection(*grid()->collectionView(), 0);
        // The library holds one photo and one video and a picker lists one kind, so there is 1
        // item, or 2 with the camera cell.
        EXPECT_EQ(items, c.shown ? 2 : 1);
        EXPECT_EQ(std::dynamic_pointer_cast<ZKOSFenwaAssetCameraIccpCell>(cellAt(0)) != nullptr, c.shown);
        // The picker must be gone before the next case presents its own from the same host.
        host->dismissViewController(false);
        driver->runUntilIdle();
    }

    // Oldest first, the cell follows the items.
    auto made = makePicker(9, false);
    made->allowTakePicture = true;
    made->setSortAscendingByModificationDate(true);
    present(made);
    ASSERT_NE(grid(), nullptr);
    // The photo is now item 0 and the camera item 1, the reverse of the default order.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(cellAt(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKOSFenwaAssetCameraIccpCell>(cellAt(1)));
    host->dismissViewController(false);
    driver->runUntilIdle();

    // Any other album has no camera cell.
    ASSERT_FALSE(library->performChangesAndWait([&] {
                            // The album gets the photo already in the library, so opening it gives
                            // a grid with one asset and no new file.
                            tov::AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Trips")->addAssetsWithIdentifiers({ photo });
                        })
                     .isError());
    made = makePicker(9, false);
    // Pictures stay allowed here, so a missing camera cell in the album can only come from the
    // album not being the camera roll.
    made->allowTakePicture = true;
    present(made);
    // Leaves the camera roll grid for the album list, from which another album can be opened.
    driver->tap(*driver->findByIdentifier("picker.list"));
    driver->advance(1);
    auto list = picker->albumPickerController();
    ASSERT_NE(list, nullptr);
    // The list may get its table and albums after it appears, so the test waits until both are
    // there and "Trips" is among the albums.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        return list->tableView()
            && std::any_of(list->albumArr().begin(), list->albumArr().end(), [](const auto& album) { return album->name == "Trips"; });
    }));
    driver->advance(1);
    auto table = list->tableView();
    // Forces the rows into place, since the search below needs real cells to read models from and
    // to tap.
    table->layoutIfNeeded();
    std::shared_ptr<tov::TableViewCell> tripsRow;
    for (int64_t row = 0; row < table->numberOfRowsInSection(0); ++row) {
        // Rows without an album cell or without a model are passed over; if none matches, the
        // assertion after the loop reports it.
        auto cell = std::dynamic_pointer_cast<ZKOSFenwaAlbumIccpCell>(table->cellForRowAtIndexPath(tov::IndexPath::forRow(row, 0)));
        if (cell && cell->model() && cell->model()->name == "Trips")
            tripsRow = cell;
    }
    ASSERT_NE(tripsRow, nullptr) << driver->dump();
    driver->tap(*tripsRow);
    driver->advance(1);
    ASSERT_NE(grid(), nullptr);
    waitForGrid();
    EXPECT_EQ(grid()->model->name, "Trips");
    // One item is the photo alone; a camera cell would make it 2.
    EXPECT_EQ(grid()->collectionViewNumberOfItemsInSection(*grid()->collectionView(), 0), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(cellAt(0)));
}

TEST_F(CameraCell, ARefusedOrRestrictedCameraAsksForAccessInTheSettings)
{
    struct Case {
        const char* name;
        std::optional<Permission> permission;
    };
    // This device's own answer is restricted: it has no camera to grant.
    const Case cases[] = { { "this device", std::nullopt }, { "restricted", Permission::Restricted }, { "denied", Permission::Denied } };
    // One picker serves the three cases, which shows that the permission is read at the tap and
    // not fixed when the grid opens.
    openPhotoGridWithCamera();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pair holds the current status and the answer given if access is requested. The true
        // is without effect here, because a restricted or denied status leads to no request.
        if (c.permission)
            FenwaDeviceCapabilities::setCameraPermissionOverride(FenwaDeviceCapabilities::CameraPermission { *c.permission, true });
        else
            FenwaDeviceCapabilities::setCameraPermissionOverride(std::nullopt);
        // Without an override the device answers for itself, and value_or supplies the restricted
        // status expected of it.
        EXPECT_EQ(FenwaDeviceCapabilities::cameraAuthorizationStatus(), c.permission.value_or(Permission::Restricted));
        tapCamera();
        ASSERT_NE(alert(), nullptr) << driver->dump();
        EXPECT_EQ(alert()->title(), "Can not use camera");
        EXPECT_EQ(alert()->message(), "Please allow Tovanique to access your camera in \"Settings -> Privacy -> Camera\"");
        EXPECT_EQ(alertButtons(), (std::vector<std::string> { "Cancel", "Setting" }));
        EXPECT_EQ(FenwaDeviceCapabilities::cameraAccessRequestCount(), 0) << "a settled answer is not asked again";

        // Cancel only closes the alert.
        tapAlertButton("Cancel");
        EXPECT_EQ(picker->presentedViewController(), nullptr);
        expectNothingCaptured();
    }

    // Setting opens the app's page in the settings.
    tapCamera();
    // The settings page takes the alert's place as the picker's presented controller, so the cast
    // below finds it there.
    tapAlertButton("Setting");
    auto settings = std::dynamic_pointer_cast<tov::PhotoAccessSettingsViewController>(picker->presentedViewController());
    ASSERT_NE(settings, nullptr) << driver->dump();
    driver->tap(*driver->findByIdentifier("settings.photos.done"));
    driver->advance(1);
    EXPECT_EQ(picker->presentedViewController(), nullptr);
    expectNothingCaptured();
}

TEST_F(CameraCell, AnUndecidedPermissionIsAskedForAndAGrantFindsNoCameraToOpen)
{
    openPhotoGridWithCamera();

    // Refused: the question was the answer; nothing else is shown.
    FenwaDeviceCapabilities::setCameraPermissionOverride(FenwaDeviceCapabilities::CameraPermission { Permission::NotDetermined, false });
    tapCamera();
    EXPECT_EQ(FenwaDeviceCapabilities::cameraAccessRequestCount(), 1);
    EXPECT_EQ(picker->presentedViewController(), nullptr);
    EXPECT_EQ(FenwaDeviceCapabilities::cameraAuthorizationStatus(), Permission::Denied);
    // The next tap meets the refusal.
    tapCamera();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alertButtons(), (std::vector<std::string> { "Cancel", "Setting" }));
    // Still 1, because the second tap met a settled refusal and showed the alert instead of
    // asking.
    EXPECT_EQ(FenwaDeviceCapabilities::cameraAccessRequestCount(), 1);
    tapAlertButton("Cancel");

    // Granted: the camera would open, but the device has none.
    FenwaDeviceCapabilities::setCameraPermissionOverride(FenwaDeviceCapabilities::CameraPermission { Permission::NotDetermined, true });
    tapCamera();
    // The count is 1 and not 2 although a request was made before, so setting a new override
    // starts the count afresh.
    EXPECT_EQ(FenwaDeviceCapabilities::cameraAccessRequestCount(), 1);
    ASSERT_NE(alert(), nullptr) << driver->dump();
    EXPECT_EQ(alert()->title(), "Can not use camera");
    // The title is the same as for a refusal. The empty message and the single button tell the two
    // alerts apart, as there is nothing to change in the settings.
    EXPECT_EQ(alert()->message(), "");
    EXPECT_EQ(alertButtons(), std::vector<std::string> { "OK" });
    tapAlertButton("OK");
    EXPECT_EQ(picker->presentedViewController(), nullptr);

    // Authorised from then on: straight to the missing camera, without asking again.
    EXPECT_EQ(FenwaDeviceCapabilities::cameraAuthorizationStatus(), Permission::Authorized);
    tapCamera();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alertButtons(), std::vector<std::string> { "OK" });
    // A second request would have made this 2.
    EXPECT_EQ(FenwaDeviceCapabilities::cameraAccessRequestCount(), 1);
    tapAlertButton("OK");
    expectNothingCaptured();
}

TEST_F(CameraCell, TheTextsComeFromThePickersTable)
{
    // Set before the picker opens, so that its texts are looked up in German from the start.
    FenwaImagePickerConfig::sharedInstance()->setPreferredLanguage("de");
    openPhotoGridWithCamera();
    // No override is set in this test, so the tap meets the device's own restricted status and
    // gets the settings alert.
    tapCamera();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Kamera kann nicht verwendet werden");
    EXPECT_EQ(alert()->message(), "Erlaube Tovanique unter „Einstellungen -> Datenschutz -> Kamera“ den Zugriff auf deine Kamera");
    EXPECT_EQ(alertButtons(), (std::vector<std::string> { "Abbrechen", "Einstellungen" }));
    tapAlertButton("Abbrechen");

    // The false has no effect, because an authorized status is not asked about. The tap goes on to
    // the missing camera and its other alert.
    FenwaDeviceCapabilities::setCameraPermissionOverride(FenwaDeviceCapabilities::CameraPermission { Permission::Authorized, false });
    tapCamera();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Kamera kann nicht verwendet werden");
    EXPECT_EQ(alertButtons(), std::vector<std::string> { "OK" });
    tapAlertButton("OK");
}

}
