/*
 * Drives the home screen of the launched app, from a tap on a tile to the screen its flow opens. A
 * tap presents the picker and stores the flow's code on the home screen; the picker's result
 * callbacks then choose the next screen by that code. Most flow tests therefore tap a tile or set
 * the code, dismiss the picker and call the callback themselves, while the batch video test goes
 * through the real picker. Other tests cover the tile grid, deletion, videos kept in iCloud, the
 * banner, the store page and the tab selected after a result. Answers from the photo library
 * arrive on the main run loop, so the tests wait for a condition before they look.
 */
#include "frame/shell/ZKMainNewDoesViewController.h"

#include "FakeAdsStrategy.h"
#include "FrameTestHelpers.h"
#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/screens/ZKBatchCompressEndEmslViewController.h"
#include "compression/screens/ZKBatchCompressImageViewController.h"
#include "compression/screens/ZKCompressVideoEmslViewController.h"
#include "compression/screens/ZKSingleCompressImageViewController.h"
#include "editing/screens/ZKCropVideoEserViewController.h"
#include "editing/screens/ZKOSSplitVideoViewController.h"
#include "editing/screens/ZKSpeedVideoViewController.h"
#include "editing/screens/ZKTrimVideoEserViewController.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/shell/AppDelegate.h"
#include "frame/ui/ZKToolItemEorsView.h"
#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Asset.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/services/StoreProductPage.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>

using Home = ZKMainNewDoesViewController;

namespace {

// Runs the whole app over the test photo library. The delegate owns the window the driver works
// on, and home is the root of the first tab's navigation controller.
struct HomeScreenTest : tov::test::PhotoLibraryTest {
    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<Home> home;
    // Lets a test move time forward inside a wait, where simulated downloads and animations need
    // it to pass.
    tov::RunLoop& loop = tov::RunLoop::main();

    // The library is opened before the app launches, so the screens find it from the start. A
    // failed assertion here keeps the test's body from running, so the tests can use home without
    // checking it.
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        AppDelegate::initialize();
        delegate = AppDelegate::create();
        tov::Application::shared().setDelegate(delegate);
        tov::Application::shared().launch();
        driver = std::make_unique<tov::UITestDriver>(delegate->window);
        driver->runUntilIdle();
        home = std::dynamic_pointer_cast<Home>(navigation()->topViewController());
        ASSERT_TRUE(home);
    }
    std::shared_ptr<tov::TabBarController> tabs()
    {
        return std::dynamic_pointer_cast<tov::TabBarController>(delegate->window->rootViewController());
    }
    std::shared_ptr<tov::NavigationController> navigation()
    {
        return std::dynamic_pointer_cast<tov::NavigationController>(tabs()->viewControllers()[0]);
    }
    // Gives null when the tile presented something other than a picker. The tap also leaves the
    // flow's code in home->currCompressMode, which the result callbacks read later, so tests call
    // this even when they do not use the picker's screens.
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> tapTile(size_t index)
    {
        driver->tap(*home->toolItemViews()[index]);
        driver->advance(0.5);
        return std::dynamic_pointer_cast<ZKOSFenwaImagePickerIccpController>(home->presentedViewController());
    }
    // Dismisses without animation, so the home screen is free at once. A test that holds the
    // picker can still pass it to the callbacks afterwards.
    void dismissPresented()
    {
        home->dismissViewController(false);
        driver->runUntilIdle();
    }
    // Writes a small movie or JPEG under the given name, adds it to the library and returns the
    // asset as fetched by its identifier. The name matters: later checks expect it as the source
    // file name, and the batch test finds its cells by it.
    std::shared_ptr<const tov::PhotoAsset> addAsset(const std::string& name, bool video)
    {
        std::string path = folder + "/" + name;
        if (video)
            tov::test::writeMovie(path, 160, 120, 25, 10);
        else
            tov::test::writeBytes(path, tov::test::makeJpeg(64, 48));
        auto identifier = createAsset(path, video);
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }
};

}

// The layout functions are static and take the width, so this needs neither the app nor a window.
TEST(ZKMainNewDoesViewController, TileGridOnPhoneAndTablet)
{
    struct Case {
        double width;
        bool tablet;
        tov::Rect first;
        tov::Rect second;
        double contentHeight;
    };
    // Five rows of two tiles, 16 points between the rows. The phone case ends at 56 + 4 x 116 +
    // 100 = 620, and 20 below the last row make 640. On a phone the side margins and the gap
    // between columns are 16, on a tablet 100: the second column starts at 16 + 171 + 16 = 203 and
    // at 100 + 362 + 100 = 562.
    const Case cases[] = {
        // Phone: (390 - 48) / 2 = 171 wide; 0.3 x 171 = 51.3, raised to 100.
        { 390, false, { 16, 56, 171, 100 }, { 203, 56, 171, 100 }, 56 + 4 * 116 + 100 + 20 },
        // Tablet: (1024 - 300) / 2 = 362 wide; 0.4 x 362 = 144.8, capped at 120.
        { 1024, true, { 100, 56, 362, 120 }, { 562, 56, 362, 120 }, 56 + 4 * 136 + 120 + 20 },
        // A narrow tablet: 0.4 x 100 = 40, raised to 100.
        { 500, true, { 100, 56, 100, 100 }, { 300, 56, 100, 100 }, 56 + 4 * 116 + 100 + 20 },
        // A wide phone has no cap: 0.3 x 376 = 112.8.
        { 800, false, { 16, 56, 376, 112.8 }, { 408, 56, 376, 112.8 }, 56 + 4 * 128.8 + 112.8 + 20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto frames = Home::toolItemFrames(c.width, c.tablet, 10);
        ASSERT_EQ(frames.size(), 10u);
        EXPECT_EQ(frames[0], c.first);
        EXPECT_EQ(frames[1], c.second);
        // The tenth tile has an odd index, so it must stand in the right column, under the second
        // one.
        EXPECT_EQ(frames[9].origin.x, c.second.origin.x);
        EXPECT_DOUBLE_EQ(Home::contentHeightForToolItemFrames(frames), c.contentHeight);
    }
}

TEST_F(HomeScreenTest, TenTilesFromTheTableLaidOutForThePhone)
{
    EXPECT_EQ(home->title(), "Tovanique");
    EXPECT_FALSE(home->shouldShowAd);
    const auto& tiles = home->toolItemViews();
    ASSERT_EQ(tiles.size(), 10u);
    // The window is 390 points wide and counts as a phone, so the tiles on screen must have the
    // frames the static function gives for those values.
    const auto expected = Home::toolItemFrames(390, false, 10);
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->frame(), expected[i]);
        EXPECT_EQ(tiles[i]->titleLabel()->text(), Home::toolItems()[i].title);
        EXPECT_EQ(tiles[i]->titleLabel()->textColor(), tov::Color::white());
        EXPECT_TRUE(tiles[i]->iconImageView()->image());
        EXPECT_EQ(tiles[i]->superview(), home->scrollView());
    }
    EXPECT_EQ(tiles[5]->tag, Home::kBatchImageTileTag);
    EXPECT_TRUE(tiles[9]->subtitleLabel()->text().empty());
    EXPECT_DOUBLE_EQ(home->scrollView()->contentSize().height, Home::contentHeightForToolItemFrames(expected));
    // The scroll view fills the safe area between the bars.
    EXPECT_EQ(home->scrollView()->bounds().size.width, 390);
}

TEST_F(HomeScreenTest, EachTilePresentsThePickerWithTheOptionsOfItsFlow)
{
    // One row for each tile that opens the picker; the tenth opens a store page and has its own
    // test. LLONG_MAX means no limit on the number of picks. In this table several videos are
    // allowed exactly where a video flow has no limit, and the full image is preselected exactly
    // in the photo flows.
    struct Case {
        size_t tile;
        int64_t code;
        int64_t maximum;
        bool push;
        bool videos;
        bool photos;
        bool multipleVideos;
        bool fullImageSelected;
    };
    const Case cases[] = {
        { 0, 1, 1, true, true, false, false, false },
        { 1, 5, LLONG_MAX, true, true, false, true, false },
        { 2, 6, 1, true, true, false, false, false },
        { 3, 2, LLONG_MAX, false, true, false, true, false },
        { 4, 3, 1, true, false, true, false, true },
        { 5, 9, LLONG_MAX, true, false, true, false, true },
        { 6, 7, 1, true, true, false, false, false },
        { 7, 8, 1, true, true, false, false, false },
        { 8, 10, 1, true, true, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        auto picker = tapTile(c.tile);
        ASSERT_TRUE(picker);
        // The code must reach both sides: the home screen chooses the next screen by it, and the
        // picker carries it as well.
        EXPECT_EQ(home->currCompressMode, c.code);
        EXPECT_EQ(picker->currCompressMode(), c.code);
        EXPECT_EQ(picker->maxImagesCount(), c.maximum);
        EXPECT_EQ(picker->pushPhotoPickerVc(), c.push);
        EXPECT_EQ(picker->allowPickingVideo(), c.videos);
        EXPECT_EQ(picker->allowPickingImage(), c.photos);
        EXPECT_EQ(picker->allowPickingMultipleVideo, c.multipleVideos);
        EXPECT_EQ(picker->isSelectOriginalPhoto, c.fullImageSelected);
        // Common to every flow.
        EXPECT_EQ(picker->pickerDelegate().get(), static_cast<FenwaImagePickerControllerDelegate*>(home.get()));
        EXPECT_EQ(picker->columnNumber(), 3);
        EXPECT_FALSE(picker->allowTakePicture);
        EXPECT_FALSE(picker->allowTakeVideo);
        EXPECT_EQ(picker->videoMaximumDuration, 36000);
        EXPECT_FALSE(picker->allowCameraLocation);
        EXPECT_FALSE(picker->sortAscendingByModificationDate());
        EXPECT_FALSE(picker->allowPickingOriginalPhoto);
        EXPECT_FALSE(picker->allowPickingGif);
        EXPECT_TRUE(picker->showPhotoCannotSelectLayer());
        EXPECT_EQ(picker->cannotSelectLayerColor, tov::Color::white().withAlphaComponent(0.8));
        EXPECT_EQ(picker->iconThemeColor, tov::Color(31 / 255.0, 185 / 255.0, 34 / 255.0));
        EXPECT_EQ(picker->statusBarStyle, tov::StatusBarStyle::LightContent);
        EXPECT_EQ(picker->modalPresentationStyle, tov::ModalPresentationStyle::FullScreen);
        // The picker's configuration blocks are called by hand, each on a fresh object, because
        // what they do can be seen only in what they write to it.
        ZKOSFenwaImagePickerIccpController::CameraSettings camera;
        picker->uiImagePickerControllerSettingBlock(camera);
        EXPECT_EQ(camera.videoQuality, ZKOSFenwaImagePickerIccpController::CameraVideoQuality::High);
        auto done = tov::Button::create();
        picker->photoPickerPageUIConfigBlock({ done });
        EXPECT_EQ(done->titleColorForState(tov::ControlStateNormal), tov::Color(1, 0, 0));
        // The picker covers the full screen, so it has to go before the next tile can be tapped.
        dismissPresented();
    }
}

TEST_F(HomeScreenTest, PickedPhotosOpenTheirFlowsScreenWithTheAssetsInPickOrder)
{
    auto first = addAsset("a.jpg", false);
    auto second = addAsset("b.jpg", false);
    // The second photo comes first, the reverse of the order in which they were added, so a flow
    // that sorted by the library's order would be noticed.
    const std::vector<std::shared_ptr<const tov::PhotoAsset>> assets { second, first };
    const std::vector<std::shared_ptr<tov::Image>> photos { tov::test::makeImage(8, 8), tov::test::makeImage(4, 4) };

    // The tap sets the flow's code to 3. The picker is dismissed before its callback is called,
    // because the flow pushes its screen on the navigation controller behind it.
    auto picker = tapTile(4);
    dismissPresented();
    home->imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(*picker, photos, assets, true);
    driver->advance(0.5);
    auto single = std::dynamic_pointer_cast<ZKSingleCompressImageViewController>(navigation()->topViewController());
    ASSERT_TRUE(single);
    // These compare pointers, so the screen must hold the same objects in the same order, not
    // equal copies.
    EXPECT_EQ(single->assets(), assets);
    EXPECT_EQ(single->photos(), photos);
    EXPECT_TRUE(single->hidesBottomBarWhenPushed);
    EXPECT_TRUE(tabs()->isTabBarHidden());
    navigation()->popToRootViewController(false);

    // The function returns the models of the screen a code should open, and an empty list if
    // another type of screen came. The size check then fails cleanly instead of a null pointer
    // being followed.
    struct Case {
        int64_t code;
        std::function<std::vector<std::shared_ptr<ZKAssetEmslModel>>(tov::ViewController*)> models;
    };
    const Case cases[] = {
        { 5, [](tov::ViewController* c) {
             auto screen = dynamic_cast<ZKCompressVideoEmslViewController*>(c);
             return screen ? screen->videoAssetModels() : std::vector<std::shared_ptr<ZKAssetEmslModel>> {};
         } },
        { 9, [](tov::ViewController* c) {
             auto screen = dynamic_cast<ZKBatchCompressImageViewController*>(c);
             return screen ? screen->imageAssetModels() : std::vector<std::shared_ptr<ZKAssetEmslModel>> {};
         } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Setting the code by hand stands for tapping that flow's tile; the callback reads it from
        // the home screen, so the same picker can be reused.
        home->currCompressMode = c.code;
        home->imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(*picker, photos, assets, false);
        driver->advance(0.5);
        auto top = navigation()->topViewController();
        EXPECT_TRUE(top->hidesBottomBarWhenPushed);
        auto models = c.models(top.get());
        ASSERT_EQ(models.size(), 2u);
        EXPECT_EQ(models[0]->asset, second);
        EXPECT_EQ(models[1]->asset, first);
        // Returns to the home screen without animation, so the next round's top screen is really a
        // new one.
        navigation()->popToRootViewController(false);
    }

    // A video code on the photos callback opens nothing.
    home->currCompressMode = 1;
    home->imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(*picker, photos, assets, false);
    driver->advance(0.5);
    EXPECT_EQ(navigation()->topViewController(), home);
}

// Runs the deletion flow twice on the same video, first with a prompt that refuses and then with
// one that agrees, so the two outcomes differ by the answer alone.
TEST_F(HomeScreenTest, DeletingShowsTheAlertOnlyWhenTheDeletionSucceeded)
{
    auto video = addAsset("old.mp4", true);
    auto picker = tapTile(3);
    dismissPresented();
    auto refusing = std::make_shared<tov::test::FixedConfirmationPrompt>(false);
    library->setConfirmationPrompt(refusing);
    home->imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(*picker, {}, { video }, false);
    // Waits until the library has really asked. Checking for a missing alert before that would
    // pass without the deletion having been tried.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return refusing->requests.size() == 1; }));
    // Gives an alert shown by mistake time to appear before its absence is checked.
    driver->advance(1);
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_FALSE(tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ video->localIdentifier }).empty());

    confirmation = std::make_shared<tov::test::FixedConfirmationPrompt>(true);
    library->setConfirmationPrompt(confirmation);
    home->imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(*picker, {}, { video }, false);
    // The alert follows the library's answer, which comes back through the main run loop, so its
    // arrival is waited for.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return home->presentedViewController() != nullptr; }));
    auto alert = std::dynamic_pointer_cast<tov::AlertController>(home->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Successed");
    EXPECT_EQ(alert->message(), "Please go to [Photos] > [Recently Deleted] to delete to free up space.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    // The alert alone does not prove the deletion; the asset must no longer be found in the
    // library either.
    EXPECT_TRUE(tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ video->localIdentifier }).empty());
}

// The callback gets null in place of the picture, so the flows have to work from the asset alone.
// The compress screen takes the asset itself, while the editing screens also need the playable
// video's URL from the library.
TEST_F(HomeScreenTest, AVideoFlowHandsItsScreenWhatThePhotoLibraryReturned)
{
    auto video = addAsset("holiday.mp4", true);
    auto picker = tapTile(0);
    dismissPresented();
    home->imagePickerControllerDidFinishPickingVideoSourceAssets(*picker, nullptr, video);
    driver->advance(0.5);
    auto compress = std::dynamic_pointer_cast<ZKCompressVideoEmslViewController>(navigation()->topViewController());
    ASSERT_TRUE(compress);
    ASSERT_EQ(compress->videoAssetModels().size(), 1u);
    EXPECT_EQ(compress->videoAssetModels()[0]->asset, video);
    navigation()->popToRootViewController(false);

    // Split: pushed with the returned asset, its URL, the original name and a model.
    home->currCompressMode = 6;
    home->imagePickerControllerDidFinishPickingVideoSourceAssets(*picker, nullptr, video);
    // The screen opens after the library has returned the video, so the test waits for the top
    // screen to change.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return navigation()->topViewController() != home; }));
    auto split = std::dynamic_pointer_cast<ZKOSSplitVideoViewController>(navigation()->topViewController());
    ASSERT_TRUE(split);
    ASSERT_TRUE(split->asset());
    EXPECT_EQ(split->url(), split->asset()->url());
    EXPECT_NE(split->url().find(".mp4"), std::string::npos);
    // The name is the one the asset was added under and does not depend on the URL checked above.
    EXPECT_EQ(split->sourceFileName(), "holiday.mp4");
    ASSERT_TRUE(split->zkAssetModel());
    EXPECT_EQ(split->zkAssetModel()->asset, video);
    EXPECT_TRUE(split->hidesBottomBarWhenPushed);
    navigation()->popToRootViewController(false);
    driver->runUntilIdle();

    // Trim, crop and speed: presented full screen in a navigation controller.
    for (int64_t code : { int64_t(7), int64_t(8), int64_t(10) }) {
        SCOPED_TRACE(code);
        home->currCompressMode = code;
        home->imagePickerControllerDidFinishPickingVideoSourceAssets(*picker, nullptr, video);
        // The condition is simply that something is presented, so the dismissal at the end of each
        // round is needed: the previous screen would otherwise satisfy it at once.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return home->presentedViewController() != nullptr; }));
        auto presented = std::dynamic_pointer_cast<tov::NavigationController>(home->presentedViewController());
        ASSERT_TRUE(presented);
        EXPECT_EQ(presented->modalPresentationStyle, tov::ModalPresentationStyle::FullScreen);
        auto screen = presented->topViewController();
        if (code == 7) {
            auto trim = std::dynamic_pointer_cast<ZKTrimVideoEserViewController>(screen);
            ASSERT_TRUE(trim);
            EXPECT_EQ(trim->nextType(), 0);
            EXPECT_EQ(trim->sourceFileName(), "holiday.mp4");
            EXPECT_EQ(trim->videoAsset(), video);
            // The split screen has been popped, but the test still holds it, so its URL serves as
            // the reference. The editing flows must receive the same file for the same asset.
            EXPECT_EQ(trim->currentURL(), split->url());
        } else if (code == 8) {
            auto crop = std::dynamic_pointer_cast<ZKCropVideoEserViewController>(screen);
            ASSERT_TRUE(crop);
            EXPECT_EQ(crop->sourceFileName(), "holiday.mp4");
            EXPECT_EQ(crop->currentURL(), split->url());
        } else {
            auto speed = std::dynamic_pointer_cast<ZKSpeedVideoViewController>(screen);
            ASSERT_TRUE(speed);
            EXPECT_EQ(speed->videoURL(), split->url());
            ASSERT_TRUE(speed->assetModel());
            EXPECT_EQ(speed->assetModel()->asset, video);
        }
        dismissPresented();
    }
}

// Trim is the flow tried here: its tile sets code 7, and the video it needs cannot be downloaded.
TEST_F(HomeScreenTest, WithoutAPlayableVideoATipSaysFailedAndTheHomeScreenStays)
{
    auto video = addAsset("cloud.mp4", true);
    configuration.cloudOnlyEverything = true;
    configuration.cloudDownloadsFail = true;
    configuration.cloudDownloadSeconds = 1;
    // The library is opened again so that it takes up the changed configuration. The asset is then
    // fetched again by its identifier, because the earlier object belongs to the library as it was
    // before.
    openLibrary();
    video = tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ video->localIdentifier }).firstObject();
    auto picker = tapTile(6);
    dismissPresented();
    home->imagePickerControllerDidFinishPickingVideoSourceAssets(*picker, nullptr, video);
    std::shared_ptr<tov::ProgressHUD> hud;
    // The download takes a simulated second, so each look moves the loop on by a tenth. The tip is
    // kept as soon as it is found, since it disappears by itself.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        loop.advance(0.1);
        // The tip is placed on the tab controller's view, above the home screen's own, so it has
        // to be looked for there.
        hud = tov::ProgressHUD::HUDForView(*tabs()->view());
        return hud != nullptr;
    }));
    EXPECT_EQ(hud->detailsLabel()->text(), "Failed");
    EXPECT_EQ(hud->mode(), tov::ProgressHUDMode::Text);
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_EQ(navigation()->topViewController(), home);
    // Three seconds are enough for the tip to go away without a tap.
    driver->advance(3);
    EXPECT_FALSE(tov::ProgressHUD::HUDForView(*tabs()->view()));
}

TEST_F(HomeScreenTest, AVideoOnlyInICloudIsDownloadedForItsFlow)
{
    // The flows ask for the playable video as the compress driver does: with network
    // access, so a video kept only in iCloud comes down and its screen opens.
    auto video = addAsset("cloud.mp4", true);
    // As in the test before, but the download is allowed to succeed after its simulated second.
    configuration.cloudOnlyEverything = true;
    configuration.cloudDownloadSeconds = 1;
    openLibrary();
    video = tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ video->localIdentifier }).firstObject();
    ASSERT_TRUE(video);
    auto picker = tapTile(6);
    dismissPresented();
    home->imagePickerControllerDidFinishPickingVideoSourceAssets(*picker, nullptr, video);
    // Ends on a presented screen or on a tip, so that a failed download is reported by the
    // assertion below at once and not by the wait running out.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        loop.advance(0.1);
        return home->presentedViewController() != nullptr || tov::ProgressHUD::HUDForView(*tabs()->view()) != nullptr;
    }));
    auto presented = std::dynamic_pointer_cast<tov::NavigationController>(home->presentedViewController());
    ASSERT_TRUE(presented) << "no screen opened: the request did not download the video";
    auto trim = std::dynamic_pointer_cast<ZKTrimVideoEserViewController>(presented->topViewController());
    ASSERT_TRUE(trim);
    EXPECT_EQ(trim->videoAsset(), video);
    EXPECT_EQ(trim->sourceFileName(), "cloud.mp4");
    dismissPresented();
}

TEST_F(HomeScreenTest, ClosingAResultSelectsTheLibraryTabOnlyWhenResultsGoToMyCreation)
{
    auto center = tov::NotificationCenter::defaultCenter();
    // With the setting off, neither notification may move the user away from the first tab.
    tov::UserDefaults::standard()->setBool(Home::kAutoSaveToMyCreationKey, false);
    center->postNotificationName(Home::kPopToRootNotification);
    EXPECT_EQ(tabs()->selectedIndex(), 0u);
    center->postNotificationName(Home::kShouldShowFullscreenAdNotification);
    EXPECT_EQ(tabs()->selectedIndex(), 0u);
    // Removing the key rather than setting it to true shows that a missing setting counts as on.
    // The same notification then selects the second tab, the library.
    tov::UserDefaults::standard()->removeObjectForKey(Home::kAutoSaveToMyCreationKey);
    center->postNotificationName(Home::kPopToRootNotification);
    EXPECT_EQ(tabs()->selectedIndex(), 1u);
}

TEST_F(HomeScreenTest, ExtractAudioOpensTheCompanionAppsStorePage)
{
    // The device is given a network connection before the tap, since the tile leads to a store
    // page.
    frametest::setDeviceSettings({ { "network", "wifi" } });
    auto presenter = std::make_shared<frametest::RecordingPresenter>();
    // The recording presenter has to be in place before the tap, as the store page is shown
    // through it; it notes who asked and lets the test choose the answer.
    tov::PromptPresenter::setDefaultPresenter(presenter);
    driver->tap(*home->toolItemViews()[9]);
    driver->advance(1);
    ASSERT_EQ(presenter->countFor(tov::StoreProductPage::kServiceName), 1u);
    EXPECT_EQ(presenter->shown[0].from, home);
    EXPECT_EQ(tov::StoreProductPage::shared()->currentIdentifier(), AppDelegate::kQuennickStoreIdentifier);
    // Choosing "Done" must also clear the page's own state, which the last check reads.
    presenter->choose(tov::StoreProductPage::kServiceName, "Done");
    driver->advance(1);
    EXPECT_FALSE(tov::StoreProductPage::shared()->isPresented());
}

TEST_F(HomeScreenTest, TheBannerKeepsTheTilesClearOfIt)
{
    auto strategy = FakeAdsStrategy::create();
    // The fake strategy hands out a plain view 50 points high, and that height is what the scroll
    // view gives up and gains back below.
    strategy->banner = tov::View::create({ 0, 0, 320, 50 });
    home->setAdsStrategyController(strategy);
    home->fetchAndDisplayBrimvaleBannerAdView();
    driver->runUntilIdle();
    const tov::Rect scroll = home->scrollView()->convertRectToView(home->scrollView()->bounds(), nullptr);
    const tov::Rect banner = home->bannerParentView()->convertRectToView(home->bannerParentView()->bounds(), nullptr);
    // The scroll view must end exactly where the banner's container begins, so that no tile can
    // lie under it and no gap is left. Both frames are taken in window coordinates because the
    // views have different parents.
    EXPECT_DOUBLE_EQ(scroll.maxY(), banner.minY());
    home->tempRemoveBannerAd();
    driver->runUntilIdle();
    const tov::Rect after = home->scrollView()->convertRectToView(home->scrollView()->bounds(), nullptr);
    // Removing the banner returns its whole height: the bottom edge moves down by 50.
    EXPECT_DOUBLE_EQ(after.maxY() - scroll.maxY(), 50);
}

// The one flow test here in which the picks come from the picker's own screens, so it also covers
// how the picker hands its result back and leaves.
TEST_F(HomeScreenTest, BatchVideoCompressionPicksThroughThePickerAndOpensTheCompressScreenWithThePicks)
{
    auto first = addAsset("first.mp4", true);
    auto second = addAsset("second.mp4", true);
    auto picker = tapTile(1);
    ASSERT_TRUE(picker);
    // Looked up anew at each use, because the grid may not yet be the top screen; it gives null
    // until it is.
    auto grid = [&] { return std::dynamic_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(picker->topViewController()); };
    // The grid has no models to search before its first fetch has completed.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        loop.advance(0.05);
        return grid() && grid()->completedFetchCount() > 0;
    }));
    driver->advance(0.5);
    // The user taps the select mark of each video, the second one first, then Done.
    auto tapSelect = [&](const std::string& name) {
        // Cells exist only for items that have been laid out, so pending layout is finished before
        // one is asked for.
        driver->window().updateIfNeeded();
        grid()->collectionView()->layoutIfNeeded();
        // The item is found by its file name, since the grid's order is not the order in which the
        // videos were added.
        for (size_t item = 0; item < grid()->models().size(); ++item) {
            if (grid()->models()[item]->asset->valueForKey("filename") != name)
                continue;
            auto cell = std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(
                grid()->collectionView()->cellForItemAtIndexPath(tov::IndexPath::forItem(static_cast<int64_t>(item), 0)));
            // Inside the lambda a failed assertion leaves the lambda and not the test, which goes
            // on to the following steps.
            ASSERT_TRUE(cell) << name;
            driver->tap(*cell->selectPhotoButton());
            return;
        }
        ADD_FAILURE() << "the picker does not show " << name;
    };
    tapSelect("second.mp4");
    tapSelect("first.mp4");
    driver->tap(*grid()->doneButton());
    std::shared_ptr<ZKCompressVideoEmslViewController> compress;
    // After Done the picker has to go and the compress screen be pushed, so the top of the home
    // tab's stack is watched until it has the right type.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        loop.advance(0.05);
        compress = std::dynamic_pointer_cast<ZKCompressVideoEmslViewController>(navigation()->topViewController());
        return compress != nullptr;
    }));
    EXPECT_FALSE(home->presentedViewController()) << "the picker has gone";
    const auto& models = compress->videoAssetModels();
    ASSERT_EQ(models.size(), 2u);
    // The picker fetches its own asset objects, so identifiers are compared and not pointers. The
    // second video was tapped first and must come first.
    EXPECT_EQ(models[0]->asset->localIdentifier, second->localIdentifier);
    EXPECT_EQ(models[1]->asset->localIdentifier, first->localIdentifier);
    navigation()->popToRootViewController(false);
    driver->runUntilIdle();
}

TEST_F(HomeScreenTest, LeavingTheResultScreenKeepsTheFirstTabWithTheSwitchOffAndSelectsTheLibraryWithItOn)
{
    // Runs the result screen twice, with the switch turned off and then left on. The choice
    // decides two things: whether the compressed file survives and which tab is selected
    // afterwards.
    for (bool keep : { false, true }) {
        SCOPED_TRACE(keep);
        // Without a stored value the switch starts on, so the round that wants it off needs
        // exactly one tap. A value left by the first round would turn that around.
        tov::UserDefaults::standard()->removeObjectForKey(ZKBatchCompressEndEmslViewController::kAutoSaveKey);
        tabs()->setSelectedIndex(0);
        auto model = ZKAssetEmslModel::create();
        // Each round has its own file name, so a file left from one cannot influence the check in
        // the other.
        model->destFilePath = ZKFileManagerPaths::pathInDocuments(keep ? "kept.mp4" : "dropped.mp4");
        tov::test::writeMovie(model->destFilePath, 160, 120, 25, 10);
        auto result = ZKBatchCompressEndEmslViewController::create();
        result->setVideoAssetModels({ model });
        navigation()->pushViewController(result, false);
        // The back item is used only after the push has settled, when the result screen is really
        // on top.
        driver->runUntilAnimationsEnd();
        if (!keep) {
            driver->tap(*result->autoSaveSwitch());
            driver->runUntilIdle();
        }
        // The back item returns to the home screen; the result screen goes for good.
        result->navigationItem()->leftBarButtonItem()->trigger();
        // Gives up the test's own reference, which would otherwise keep the screen alive after it
        // has been popped. The file and the tab are checked after that.
        result.reset();
        driver->runUntilAnimationsEnd();
        EXPECT_EQ(navigation()->topViewController(), home);
        // With the switch off the compressed file must be gone; with it on it stays for the
        // library.
        EXPECT_EQ(std::filesystem::exists(model->destFilePath), keep);
        EXPECT_EQ(tabs()->selectedIndex(), keep ? 1u : 0u);
    }
    // The setting outlives the test, so it is cleared for those that count on its default.
    tov::UserDefaults::standard()->removeObjectForKey(ZKBatchCompressEndEmslViewController::kAutoSaveKey);
}
