/*
 * Runs the picker service against a photo library that each test opens for itself, from album
 * lists and sorting through thumbnails and cloud downloads to access prompts and saving. The
 * fixture renews the shared manager and sets the shared configuration, but leaves opening the
 * library to the tests, because some must change the library's own configuration first. Work that
 * finishes later reports through callbacks that write to the test's local variables, so those
 * tests drive the main run loop until a flag or a list shows the answer.
 */
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/AssetCollectionChangeRequest.h"
#include "platform/photos/AssetResource.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tov::test::makeJpeg;
using tov::test::makePng;

// The service over a photo library of the test's own.
class PickerLibrary : public tov::test::PhotoLibraryTest {
protected:
    // The base class goes first, then the manager of an earlier test is dropped before a new one
    // is taken, so that settings such as the column number do not carry over. The picker
    // configuration is a separate shared object that dropping the manager does not replace, so the
    // values these tests rely on are written out here.
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        ZKOSFenwaImageIccpManager::deallocManager();
        manager = ZKOSFenwaImageIccpManager::manager();
        auto config = FenwaImagePickerConfig::sharedInstance();
        config->setAllowPickingImage(true);
        config->setAllowPickingVideo(true);
        config->setAppAlbumName("Compressed");
        config->setNotScaleImage(false);
    }
    // Runs in the reverse order of the setup: the manager goes before the library underneath it.
    // The album name is cleared because the shared configuration outlives this fixture.
    void TearDown() override
    {
        ZKOSFenwaImageIccpManager::deallocManager();
        FenwaImagePickerConfig::sharedInstance()->setAppAlbumName(std::nullopt);
        PhotoLibraryTest::TearDown();
    }

    // The extension picks the encoding: a name ending in ".png" gets PNG data, every other name
    // gets JPEG data. The sizes are in pixels, and the sort test relies on them to tell photos
    // apart.
    std::string addPhoto(const std::string& name, int width = 40, int height = 30)
    {
        return createAsset(writeFixture(name, name.ends_with(".png") ? makePng(width, height) : makeJpeg(width, height)));
    }
    std::string addVideo(const std::string& name)
    {
        const std::string path = folder + "/" + name;
        tov::test::writeMovie(path, 64, 48, 10, 10);
        return createAsset(path, true);
    }
    // The assertion ends only this helper when the change fails; the calling test carries on with
    // the failure recorded.
    void addAlbum(const std::string& title, const std::vector<std::string>& identifiers)
    {
        auto result = library->performChangesAndWait([&] {
            tov::AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(title)->addAssetsWithIdentifiers(identifiers);
        });
        ASSERT_FALSE(result.isError()) << result.error().toString();
    }
    // Looks the asset up afresh, so the record shows the library as it is at the time of the call.
    // Fetch again after a change instead of keeping an older record.
    std::shared_ptr<const tov::PhotoAsset> assetFor(const std::string& identifier)
    {
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }

    // The callback writes to locals by reference, so it has to run before this function returns.
    // The check on the flag holds the service to that, and also tells an empty list apart from a
    // callback that never came. It is an EXPECT because a fatal assertion cannot be used in a
    // function that returns a value.
    ZKOSFenwaImageIccpManager::AlbumModels allAlbums(bool allowVideo = true, bool allowImage = true)
    {
        ZKOSFenwaImageIccpManager::AlbumModels albums;
        bool called = false;
        manager->getAllAlbumsAllowPickingImageNeedFetchAssetsCompletion(allowVideo, allowImage, true, [&](auto listed) {
            albums = std::move(listed);
            called = true;
        });
        EXPECT_TRUE(called) << "the album list always completes, before returning";
        return albums;
    }
    // Relies on the same immediate completion as the album list. The result stays null both when
    // the service hands out null and when it does not call back.
    std::shared_ptr<ZKOSFenwaAlbumIccpModel> cameraRoll()
    {
        std::shared_ptr<ZKOSFenwaAlbumIccpModel> album;
        manager->getCameraRollAlbumWithFetchAssetsCompletion(true, [&](auto model) { album = std::move(model); });
        return album;
    }
    // Widths serve as names here: photos added with different widths can be recognised in a result
    // by this list alone.
    static std::vector<int64_t> widthsOf(const tov::FetchResult<tov::PhotoAsset>& result)
    {
        std::vector<int64_t> widths;
        for (const auto& asset : result)
            widths.push_back(asset->pixelWidth);
        return widths;
    }

    std::shared_ptr<ZKOSFenwaImageIccpManager> manager;
};

TEST_F(PickerLibrary, TheAppAlbumComesFirstTheCameraRollSecondAndEmptyHiddenAndDeletedAlbumsAreLeftOut)
{
    openLibrary();
    const auto compressed = addPhoto("compressed.jpg");
    const auto trip = addPhoto("trip.jpg");
    const auto hidden = addPhoto("hidden.jpg");
    const auto deleted = addPhoto("deleted.jpg");
    addAlbum("Trips", { trip });
    addAlbum("Empty", {});
    addAlbum("Only deleted", { deleted });
    addAlbum("Compressed", { compressed });
    // The asset is hidden and the other one deleted only after the albums were made, so "Only
    // deleted" had a member once and is left out because nothing visible remains in it.
    ASSERT_FALSE(library->performChangesAndWait([&] { tov::AssetChangeRequest::changeRequestForAsset(*assetFor(hidden))->setHidden(true); }).isError());
    ASSERT_FALSE(library->performChangesAndWait([&] { tov::AssetChangeRequest::deleteAssets({ assetFor(deleted) }); }).isError());

    const auto albums = allAlbums();
    // A minimum, not an exact count, since the library may list further albums of its own. It must
    // be fatal: the lines below index the first two albums and start a search at the third.
    ASSERT_GE(albums.size(), 3u);
    EXPECT_EQ(albums[0]->name, "Compressed");
    EXPECT_FALSE(albums[0]->isCameraRoll);
    EXPECT_TRUE(albums[1]->isCameraRoll);
    EXPECT_EQ(albums[1]->count, 2); // compressed and trip; hidden and deleted photos are not in it
    EXPECT_EQ(albums[1]->models.size(), 2u);

    std::vector<std::string> names;
    // Applies the general rules to every listed album, including those the test did not create:
    // each has a collection and at least one asset, and the camera roll flag is set at index 1
    // alone.
    for (size_t i = 0; i < albums.size(); ++i) {
        const auto& album = albums[i];
        names.push_back(album->name);
        ASSERT_NE(album->collection, nullptr);
        EXPECT_NE(album->collection->assetCollectionSubtype, tov::AssetCollectionSubtype::SmartAlbumAllHidden);
        EXPECT_NE(album->collection->assetCollectionSubtype, tov::AssetCollectionSubtype::SmartAlbumRecentlyDeleted);
        EXPECT_GT(album->count, 0) << album->name;
        EXPECT_EQ(album->isCameraRoll, i == 1);
    }
    // The search starts behind the two fixed places, so "Trips" must come after the app album and
    // the camera roll. The two searches below cover the whole list.
    EXPECT_NE(std::find(names.begin() + 2, names.end(), "Trips"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Empty"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Only deleted"), names.end());

    // The album list's badge: the camera roll holds one of the two selected assets.
    albums[1]->setSelectedModels({ ZKOSFenwaAssetIccpModel::modelWithAssetType(assetFor(trip), FenwaAssetModelMediaType::Photo),
        ZKOSFenwaAssetIccpModel::modelWithAssetType(assetFor(deleted), FenwaAssetModelMediaType::Photo) });
    EXPECT_EQ(albums[1]->selectedCount, 1u);
}

// The two calls treat an empty library differently: the list keeps the camera roll with a count of
// 0, while asking for the camera roll by itself gives null. Callers of the second must therefore
// handle null.
TEST_F(PickerLibrary, AnEmptyCameraRollIsListedButNeverHandedOutAlone)
{
    openLibrary();
    const auto albums = allAlbums();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_TRUE(albums[0]->isCameraRoll);
    EXPECT_EQ(albums[0]->count, 0);
    EXPECT_EQ(cameraRoll(), nullptr) << "no camera roll model for an empty library";
}

TEST_F(PickerLibrary, TheMediaTypeFilterFollowsThePickersOptions)
{
    openLibrary();
    addPhoto("photo.jpg");
    addVideo("clip.mp4");
    struct Case {
        bool allowVideo;
        bool allowImage;
        std::vector<FenwaAssetModelMediaType> types;
    };
    // The third field holds the types expected in the camera roll, written in the order of the
    // enum values because the collected types are sorted before they are compared. The case with
    // neither kind allowed is covered by the fetch option test of the manager.
    const Case cases[] = {
        { true, true, { FenwaAssetModelMediaType::Photo, FenwaAssetModelMediaType::Video } },
        { true, false, { FenwaAssetModelMediaType::Video } },
        { false, true, { FenwaAssetModelMediaType::Photo } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.allowVideo) + std::to_string(testCase.allowImage));
        std::shared_ptr<ZKOSFenwaAlbumIccpModel> album;
        manager->getCameraRollAlbumAllowPickingImageNeedFetchAssetsCompletion(testCase.allowVideo, testCase.allowImage, true,
            [&](auto model) { album = std::move(model); });
        ASSERT_NE(album, nullptr);
        std::vector<FenwaAssetModelMediaType> types;
        for (const auto& model : album->models)
            types.push_back(model->type);
        // Sorting takes the order of the fetch out of the comparison, so only the set of types
        // matters here.
        std::sort(types.begin(), types.end());
        EXPECT_EQ(types, testCase.types);
        EXPECT_EQ(album->count, static_cast<int64_t>(testCase.types.size()));
    }
}

TEST_F(PickerLibrary, TheStoredSortOrdersTheAlbumAndANewSortSurvivesALibraryChange)
{
    openLibrary();
    addPhoto("thirty.jpg", 30, 10);
    addPhoto("ten.jpg", 10, 10);
    addPhoto("twenty.jpg", 20, 10);
    // The order is stored first and then loaded into the manager, because the fetch uses the
    // settings the manager holds. The photos were added as 30, 10, 20, so neither the order of
    // adding nor its reverse could pass for a sort by size.
    auto defaults = tov::UserDefaults::standard();
    defaults->setInteger(ZKOSFenwaImageIccpManager::kSortTypeKey, ZKOSFenwaImageIccpManager::kSortBySize);
    defaults->setBool(ZKOSFenwaImageIccpManager::kSortAscKey, true);
    manager->loadSortPreferences(*defaults);

    auto album = cameraRoll();
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(widthsOf(album->result()), (std::vector<int64_t> { 10, 20, 30 }));

    // This is a copy, so flipping its descriptors leaves the album as it was until the copy is
    // handed to the refresh.
    auto descending = album->options;
    for (auto& descriptor : descending.sortDescriptors)
        descriptor.ascending = false;
    album->refreshFetchResultWithOptions(descending);
    EXPECT_EQ(widthsOf(album->result()), (std::vector<int64_t> { 30, 20, 10 }));

    addPhoto("twentyfive.jpg", 25, 10);
    // The refresh without options has to reuse the descending order given before, not the
    // ascending one in the stored preferences: the new photo of width 25 lands between 30 and 20.
    // The count follows the result and becomes 4, but the models still describe the 3 photos
    // fetched earlier.
    album->refreshFetchResult();
    EXPECT_EQ(widthsOf(album->result()), (std::vector<int64_t> { 30, 25, 20, 10 }));
    EXPECT_EQ(album->count, 4);
    EXPECT_EQ(album->models.size(), 3u) << "models are left for the grid to rebuild";
}

TEST_F(PickerLibrary, AByteCountOverPhotosAndVideosWithAFailingRequestCompletesOnce)
{
    // Has to be set before the library is opened, since opening is what takes the configuration.
    configuration.cloudDownloadsFail = true;
    openLibrary();
    const auto jpeg = addPhoto("a.jpg", 64, 48);
    const auto png = addPhoto("b.png", 32, 32);
    addVideo("clip.mp4");
    const auto cloud = addPhoto("cloud.jpg", 50, 50);
    ASSERT_FALSE(library->setAssetCloudOnly(cloud, true).isError());

    auto album = cameraRoll();
    ASSERT_NE(album, nullptr);
    ASSERT_EQ(album->models.size(), 4u);
    // Only the two local photos make up the expected sum. The video and the photo whose download
    // fails add nothing, yet both are in the list passed in, so the total must neither wait for
    // them forever nor be dropped because of them.
    uint64_t expected = 0;
    for (const auto& identifier : { jpeg, png })
        expected += tov::AssetResource::assetResourcesForAsset(*assetFor(identifier)).front().fileSize();

    std::vector<std::string> answers;
    manager->getPhotosBytesWithArrayCompletion(album->models, [&](std::string text) { answers.push_back(std::move(text)); });
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.5); // the simulated download of the cloud photo, which fails
        return !answers.empty();
    }));
    // Lets five more simulated seconds pass and then keeps the loop running for a moment with a
    // condition that is never met. A second completion would arrive here and break the count of
    // one.
    tov::RunLoop::main().advance(5);
    tov::RunLoop::main().runUntil([] { return false; }, 0.2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], ZKOSFenwaImageIccpManager::getBytesFromDataLength(static_cast<int64_t>(expected)));

    // With nothing to measure there is nothing to wait for: the answer "0B" is expected straight
    // from the call, without running the loop.
    answers.clear();
    manager->getPhotosBytesWithArrayCompletion({}, [&](std::string text) { answers.push_back(std::move(text)); });
    EXPECT_EQ(answers, (std::vector<std::string> { "0B" }));
}

TEST_F(PickerLibrary, AThumbnailRequestDeliversTheGridSizeOnMain)
{
    openLibrary();
    const auto photo = assetFor(addPhoto("wide.jpg", 800, 600));
    manager->setColumnNumber(4);
    manager->setPhotoWidth(828);
    manager->setPhotoPreviewMaxWidth(600);
    ZKOSFenwaImageIccpManager::setScreenPixelScale(3);
    struct Delivery {
        std::shared_ptr<tov::Image> image;
        bool degraded;
        bool onMain;
    };
    std::vector<Delivery> deliveries;
    const auto id = manager->getPhotoWithAssetPhotoWidthCompletion(photo, 120, [&](auto image, const tov::RequestInfo&, bool degraded) {
        deliveries.push_back({ image, degraded, tov::DispatchQueue::main()->isCurrent() });
    });
    EXPECT_GT(id, 0);
    // A request may deliver a degraded picture before the final one, so the wait ends only when
    // the latest delivery is not degraded. The checks below then look at that last delivery.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !deliveries.empty() && !deliveries.back().degraded; }));
    const auto& final = deliveries.back();
    ASSERT_NE(final.image, nullptr);
    EXPECT_TRUE(final.onMain);
    // Aspect fill of the 120 points' 360 pixels on the phone's screen (more than the
    // 181-pixel thumbnail), never larger than the photo.
    EXPECT_EQ(final.image->pixelSize().height, 360);
    // Filling 360 x 360 from 800 x 600 scales by 360 / 600 = 0.6, which gives 480 x 360. The
    // height is fixed by this, while the width is only required to cover the square.
    EXPECT_GE(final.image->pixelSize().width, 360);
}

// The parameter says whether downloads fail, so one test body covers both outcomes and holds them
// to the same rules on completion and progress.
class PickerCloudLibrary : public PickerLibrary,
                           public ::testing::WithParamInterface<bool> {
};

TEST_P(PickerCloudLibrary, APhotoOnlyInICloudIsDownloadedWhenAllowedAndAlwaysCompletes)
{
    const bool downloadsFail = GetParam();
    configuration.cloudDownloadsFail = downloadsFail;
    openLibrary();
    const auto identifier = addPhoto("cloud.jpg", 900, 600);
    ASSERT_FALSE(library->setAssetCloudOnly(identifier, true).isError());
    const auto photo = assetFor(identifier);
    manager->setColumnNumber(4);
    manager->setPhotoWidth(828);
    manager->setPhotoPreviewMaxWidth(600);

    // Without network access nothing comes.
    int localAnswers = 0;
    manager->getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(
        photo, 414, [&](auto, const tov::RequestInfo&, bool) { ++localAnswers; }, nullptr, false);

    // Collects every delivery instead of the last one, so that a repeated or an extra degraded
    // answer shows up in the size check.
    std::vector<std::shared_ptr<tov::Image>> images;
    std::vector<bool> degraded;
    bool progressOnMain = true;
    int progressReports = 0;
    manager->getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(
        photo, 414,
        [&](auto image, const tov::RequestInfo&, bool isDegraded) {
            images.push_back(image);
            degraded.push_back(isDegraded);
        },
        [&](double, const std::optional<tov::Error>&, bool&, const tov::RequestInfo&) {
            ++progressReports;
            progressOnMain = progressOnMain && tov::DispatchQueue::main()->isCurrent();
        },
        true);
    // The download advances with the loop's simulated clock, so each pass moves it half a second
    // on. Without that step the wait would not see the download finish.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.5);
        return !images.empty();
    }));
    tov::RunLoop::main().advance(5);
    tov::RunLoop::main().runUntil([] { return false; }, 0.2);

    // Checked only after all the waiting, so a late answer to the local request would be caught
    // too. The network request answers exactly once either way: with null when the download fails,
    // with the image when it succeeds.
    EXPECT_EQ(localAnswers, 0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_FALSE(degraded[0]);
    EXPECT_TRUE(progressOnMain);
    EXPECT_GT(progressReports, 0);
    if (downloadsFail) {
        EXPECT_EQ(images[0], nullptr);
    } else {
        // At a width of 414 the target is 2 x 414 = 828 pixels, and the 900 x 600 photo keeps its
        // shape: 828 x 600 / 900 = 552. The photo is wider than the target, so it is really scaled
        // down.
        ASSERT_NE(images[0], nullptr);
        // Scaled to the preview target: 2 x 414 wide.
        EXPECT_EQ(images[0]->pixelSize(), (tov::Size { 828, 552 }));
    }
}

INSTANTIATE_TEST_SUITE_P(DownloadsSucceedOrFail, PickerCloudLibrary, ::testing::Bool());

TEST_F(PickerLibrary, AccessAnswersLimitedAndAsksWhenUndecided)
{
    configuration.initialAuthorization = tov::AuthorizationStatus::Limited;
    openLibrary();
    EXPECT_TRUE(manager->authorizationStatusLimited());
    EXPECT_TRUE(manager->authorizationStatusAuthorized()) << "limited access still lists what it may";

    // The second library gets a folder of its own, so that it starts undecided and shares nothing
    // with the limited one opened above.
    configuration.initialAuthorization = tov::AuthorizationStatus::NotDetermined;
    configuration.rootPath = folder + "/undecided";
    openLibrary();
    auto prompt = std::make_shared<tov::test::FixedAuthorizationPrompt>(tov::AuthorizationAnswer { tov::AuthorizationStatus::Authorized, {} });
    library->setAuthorizationPrompt(prompt);
    // While access is undecided the question returns false at once and sets off the prompt in the
    // background. The two waits below follow that: first the prompt is asked, then the same
    // question turns true.
    EXPECT_FALSE(manager->authorizationStatusAuthorized());
    ASSERT_TRUE(tov::test::runMainUntil([&] { return prompt->asked.load() == 1; }));
    ASSERT_TRUE(tov::test::runMainUntil([&] { return manager->authorizationStatusAuthorized(); }));

    // The flag records the queue and not just the call, so a completion off the main queue would
    // leave it false and fail the wait. The prompt count stays at 1, because a library that
    // already has an answer is not asked again.
    bool completedOnMain = false;
    manager->requestAuthorizationWithCompletion([&] { completedOnMain = tov::DispatchQueue::main()->isCurrent(); });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return completedOnMain; }));
    EXPECT_EQ(prompt->asked.load(), 1);
}

TEST_F(PickerLibrary, AnAccessRequestAsksTheLibraryItWasMadeForAndNeverOpensAnother)
{
    configuration.initialAuthorization = tov::AuthorizationStatus::NotDetermined;
    openLibrary();
    auto prompt = std::make_shared<tov::test::FixedAuthorizationPrompt>(tov::AuthorizationAnswer { tov::AuthorizationStatus::Denied, {} });
    library->setAuthorizationPrompt(prompt);

    // The request's worker runs after the library it was made for stopped being the
    // shared one (a screen's poll racing its own teardown): it still asks that library.
    bool completed = false;
    manager->requestAuthorizationWithCompletion([&] { completed = true; });
    tov::PhotoLibrary::setSharedPhotoLibrary(nullptr);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return completed; }));
    EXPECT_EQ(prompt->asked.load(), 1);
    // The fixture's own pointer keeps the library alive after it stopped being the shared one, so
    // its status can still be read. A refusal completes the request just as consent does.
    EXPECT_EQ(library->authorizationStatus(), tov::AuthorizationStatus::Denied);
    EXPECT_FALSE(std::filesystem::exists(tov::Sandbox::current()->home() / "photos" / "Photos.sqlite"))
        << "a late request opened the device's own library";
}

TEST_F(PickerLibrary, ASavedPhotoComesBackAsALibraryAssetOnMain)
{
    openLibrary();
    bool done = false;
    std::shared_ptr<const tov::PhotoAsset> saved;
    // The location goes in with the image and has to come back on the saved asset. The latitude is
    // compared with a small tolerance instead of exact equality.
    manager->savePhotoWithImageLocationCompletion(tov::test::makeImage(64, 32), tov::GeoLocation { 48.2, 16.4 },
        [&](auto asset, const std::optional<tov::Error>& error) {
            EXPECT_TRUE(tov::DispatchQueue::main()->isCurrent());
            EXPECT_FALSE(error.has_value());
            saved = asset;
            done = true;
        });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return done; }));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->pixelWidth, 64);
    ASSERT_TRUE(saved->location.has_value());
    EXPECT_NEAR(saved->location->latitude, 48.2, 1e-6);

    // A video file that is not a video fails, and the failure says so.
    done = false;
    // The flag was set by the first save, so without the reset above the next wait would end at
    // once, before the failure had arrived.
    std::optional<tov::Error> failure;
    // Three bytes under a video's name: the extension alone must not get a file into the library.
    const auto bogus = writeFixture("bogus.mp4", { 1, 2, 3 });
    manager->saveVideoWithUrlCompletion(bogus, [&](auto asset, const std::optional<tov::Error>& error) {
        EXPECT_EQ(asset, nullptr);
        failure = error;
        done = true;
    });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return done; }));
    EXPECT_TRUE(failure.has_value());
}

}
