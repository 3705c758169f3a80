/*
 * Runs the photo album helpers against a real test library: saving videos and images into albums
 * by title, deleting assets, and waiting for an asset to appear. Each request takes the library
 * and one or two callbacks, and the tests pin which thread the answer comes on, whether it comes
 * before the call returns, and what the library holds afterwards. Answers that come later are
 * awaited by running the main loop until a flag is set. Files and assets come from the shared
 * photo library fixture, and a prompt that holds back its reply stands for a user who has not yet
 * decided.
 */
#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "platform/foundation/RunLoop.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>

using namespace ZKOSCustomPhotoCataAlbum;

namespace {

// Holds the user's answer to the delete confirmation until the test gives it.
class HeldConfirmationPrompt final : public tov::ConfirmationPrompt {
public:
    // Keeps the reply without calling it, so the delete stays pending until the test runs the
    // stored function.
    void confirm(const tov::ConfirmationRequest&, std::function<void(bool)> reply) override { heldReply = std::move(reply); }
    // Empty until the library asks. Tests wait for it to become set and must clear it before they
    // wait for the next request.
    std::function<void(bool)> heldReply;
};

class ZKOSCustomPhotoCataAlbumTest : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
    }

    std::string movie(const std::string& name)
    {
        std::string path = folder + "/" + name;
        tov::test::writeMovie(path, 160, 120, 25, 10);
        return path;
    }

    // Returns all matches, since a title does not have to be unique; this is how a test notices
    // that an album was made twice.
    static std::vector<std::shared_ptr<const tov::AssetCollection>> albumsTitled(const std::string& title)
    {
        std::vector<std::shared_ptr<const tov::AssetCollection>> found;
        for (const auto& album : tov::AssetCollection::fetchTopLevelUserCollections()) {
            if (album->localizedTitle == title)
                found.push_back(album);
        }
        return found;
    }

    static size_t assetCount(const tov::AssetCollection& album)
    {
        return tov::PhotoAsset::fetchAssetsInAssetCollection(album).count();
    }

    // Seconds since the Unix epoch, the scale on which creation dates are compared below.
    static double wallNow()
    {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
};

} // namespace

TEST_F(ZKOSCustomPhotoCataAlbumTest, TwoSavesIntoAMissingAlbumMakeOneAlbumAndReportOffTheMainThread)
{
    // Callbacks run away from the main thread. The plain results are written before the atomic
    // counter is raised and read after the main thread has seen it reach 2, so the counter also
    // orders those accesses.
    std::atomic<int> finished { 0 };
    std::atomic<bool> reportedOnMain { false };
    SavedObject savedVideo;
    bool flagSuccess = false;
    saveVideoWithUrlToAlbumCompletionFailure(
        library, movie("first.mp4"), "Compressed",
        [&](const SavedObject& saved) {
            reportedOnMain = reportedOnMain || tov::isMainThread();
            savedVideo = saved;
            ++finished;
        },
        [&](const tov::Error& error) {
            ADD_FAILURE() << error.toString();
            ++finished;
        });
    // Started without waiting for the video, so both saves are asked for while the album is still
    // missing; they must end up sharing one.
    saveImageWithImageUrlToAlbumCompletion(library, "file://" + writeFixture("photo.jpg", tov::test::makeJpeg(64, 48)), "Compressed",
        [&](bool success, std::optional<tov::Error> error) {
            reportedOnMain = reportedOnMain || tov::isMainThread();
            EXPECT_FALSE(error);
            flagSuccess = success;
            ++finished;
        });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return finished == 2; }));

    EXPECT_TRUE(flagSuccess);
    EXPECT_FALSE(reportedOnMain);
    auto albums = albumsTitled("Compressed");
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(assetCount(*albums.front()), 2u);
    // A video save answers with the file the library serves for the new asset.
    EXPECT_FALSE(savedVideo.asset);
    EXPECT_TRUE(std::filesystem::exists(savedVideo.videoURL.starts_with("file://") ? savedVideo.videoURL.substr(7) : savedVideo.videoURL));
}

TEST_F(ZKOSCustomPhotoCataAlbumTest, GenericSavesByTypeCodeAndWithoutAnAlbum)
{
    // The type code decides how the object is read, and the object can be bytes, an image or a
    // path. The last row pairs a file type with an image object, which must be refused.
    struct Case {
        const char* name;
        uint64_t type;
        SaveObject object;
        std::string album;
        bool succeeds;
        tov::AssetMediaType mediaType;
    } cases[] = {
        { "image data", kSaveTypeImageData, tov::test::makePng(32, 32), "Data", true, tov::AssetMediaType::Image },
        { "image object", kSaveTypeImage, std::shared_ptr<const tov::Image>(tov::test::makeImage(32, 24)), "Images", true, tov::AssetMediaType::Image },
        { "type 7 is a video file", 7, movie("seven.mov"), "Seven", true, tov::AssetMediaType::Video },
        { "no album title: saved without an album", kSaveTypeImageFile, writeFixture("plain.jpg", tov::test::makeJpeg(16, 16)), "", true, tov::AssetMediaType::Image },
        { "an image where a file is expected", kSaveTypeImageFile, std::shared_ptr<const tov::Image>(tov::test::makeImage(8, 8)), "Mismatch", false, tov::AssetMediaType::Unknown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Albums made by earlier rows stay in the library, so a save without a title is judged by
        // the difference from this count.
        size_t albumsBefore = tov::AssetCollection::fetchTopLevelUserCollections().count();
        std::atomic<bool> done { false };
        std::optional<SavedObject> saved;
        std::optional<tov::Error> failed;
        // The optionals are filled before the atomic flag is set, so they can be read once the
        // wait below has seen it.
        saveObjectWithLocationCreationDateWithTypeToAlbumCompletionFailure(
            library, c.object, std::nullopt, std::nullopt, c.type, c.album,
            [&](const SavedObject& object) {
                saved = object;
                done = true;
            },
            [&](const tov::Error& error) {
                failed = error;
                done = true;
            });
        ASSERT_TRUE(tov::test::runMainUntil([&] { return done.load(); }));
        EXPECT_EQ(saved.has_value(), c.succeeds);
        // A mismatch has to fail without leaving an empty album under the requested title.
        if (!c.succeeds) {
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->domain, kErrorDomain);
            EXPECT_EQ(failed->code, kObjectMismatchErrorCode);
            EXPECT_TRUE(albumsTitled(c.album).empty());
            continue;
        }
        // Image saves answer with an asset and video saves with a file URL, so the media type can
        // be checked for images alone.
        if (c.mediaType == tov::AssetMediaType::Image) {
            ASSERT_TRUE(saved->asset);
            EXPECT_EQ(saved->asset->mediaType, c.mediaType);
        } else {
            EXPECT_FALSE(saved->videoURL.empty());
        }
        if (c.album.empty())
            EXPECT_EQ(tov::AssetCollection::fetchTopLevelUserCollections().count(), albumsBefore);
        else
            EXPECT_EQ(albumsTitled(c.album).size(), 1u);
    }
}

TEST_F(ZKOSCustomPhotoCataAlbumTest, AVideoSavedWithMetadataKeepsDateLocationAndFavourite)
{
    const tov::GeoLocation paris { 48.8566, 2.3522, std::nullopt };
    std::shared_ptr<const tov::PhotoAsset> saved;
    bool onMain = false;
    // Unlike the generic saves, this form answers on the main thread, so plain variables are
    // enough. The thread is noted before the asset is stored, because the stored asset is what
    // ends the wait.
    saveVideoWithUrlWithLocationCreationDateFavoriteToAlbumCompletionFailure(
        library, movie("trip.mp4"), paris, 1'000'000'000.0, true, "Trips",
        [&](std::shared_ptr<const tov::PhotoAsset> asset) {
            onMain = tov::isMainThread();
            saved = asset;
        },
        [&](std::optional<tov::Error> error) { ADD_FAILURE() << (error ? error->toString() : "no error"); });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return saved != nullptr; }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(saved->creationDate, 1'000'000'000.0);
    ASSERT_TRUE(saved->location);
    EXPECT_NEAR(saved->location->latitude, paris.latitude, 1e-9);
    EXPECT_NEAR(saved->location->longitude, paris.longitude, 1e-9);
    EXPECT_TRUE(saved->favorite);
    auto trips = albumsTitled("Trips");
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_TRUE(tov::PhotoAsset::fetchAssetsInAssetCollection(*trips.front()).containsObject(*saved));

    // No date: the time of the save; no location; no title: no album.
    double before = wallNow();
    std::shared_ptr<const tov::PhotoAsset> plain;
    saveVideoWithUrlWithLocationCreationDateFavoriteToAlbumCompletionFailure(
        library, movie("plain.mp4"), std::nullopt, std::nullopt, false, "",
        [&](std::shared_ptr<const tov::PhotoAsset> asset) { plain = asset; },
        [&](std::optional<tov::Error>) { ADD_FAILURE(); });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return plain != nullptr; }));
    ASSERT_TRUE(plain->creationDate);
    // One second of slack at each end keeps rounding of the stored date from failing the check.
    EXPECT_GE(*plain->creationDate, before - 1);
    EXPECT_LE(*plain->creationDate, wallNow() + 1);
    EXPECT_FALSE(plain->location);
    EXPECT_FALSE(plain->favorite);
    // The one album is "Trips" from the first half; the untitled save added none.
    EXPECT_EQ(tov::AssetCollection::fetchTopLevelUserCollections().count(), 1u);
}

TEST_F(ZKOSCustomPhotoCataAlbumTest, WithoutAccessSavesFailAtOnceAndDeletesDoNothing)
{
    // The movie is written once, before the loop starts to change the authorisation.
    std::string video = movie("denied.mp4");
    struct Case {
        tov::AuthorizationStatus status;
        bool allowed;
    } cases[] = {
        { tov::AuthorizationStatus::Denied, false },
        { tov::AuthorizationStatus::Restricted, false },
        { tov::AuthorizationStatus::Limited, true },
        { tov::AuthorizationStatus::Authorized, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        ASSERT_FALSE(library->setAuthorization(c.status).isError());
        EXPECT_EQ(canAccessPhotoAlbum(*library), c.allowed);
        // Limited access counts as access. For the two allowed states the access answer is all
        // that is checked.
        if (c.allowed)
            continue;

        std::optional<tov::Error> genericError;
        // The main loop is not run between this call and the checks, so the error must arrive
        // before the call returns.
        saveVideoWithUrlToAlbumCompletionFailure(
            library, video, "Compressed", [](const SavedObject&) { ADD_FAILURE(); },
            [&](const tov::Error& error) { genericError = error; });
        ASSERT_TRUE(genericError);
        EXPECT_EQ(genericError->domain, "com.save.photolibrary");
        EXPECT_EQ(genericError->code, 200);
        EXPECT_EQ(genericError->userInfo, (std::map<std::string, std::string> { { "Error reason", "Do not have access permission" } }));

        std::optional<bool> flag;
        // The three save forms report the same refusal differently: the generic one passes the
        // error, this one false plus the error, and the form with metadata calls its failure block
        // with no error at all.
        saveVideoWithUrlToAlbumCompletion(library, video, "Compressed", [&](bool success, std::optional<tov::Error> error) {
            flag = success;
            EXPECT_TRUE(error && error->code == 200);
        });
        // An empty optional does not equal false, so this also fails when the block was never
        // called.
        EXPECT_EQ(flag, false);

        bool failedWithoutError = false;
        saveVideoWithUrlWithLocationCreationDateFavoriteToAlbumCompletionFailure(
            library, video, std::nullopt, std::nullopt, false, "Compressed", [](std::shared_ptr<const tov::PhotoAsset>) { ADD_FAILURE(); },
            [&](std::optional<tov::Error> error) { failedWithoutError = !error; });
        EXPECT_TRUE(failedWithoutError);

        bool deleteAnswered = false;
        deleteAssetsCompletionHandler(library, {}, [&](bool, std::optional<tov::Error>) { deleteAnswered = true; });
        // Gives an answer that was merely queued the chance to arrive, so the check below really
        // shows that the handler is not called.
        tov::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(deleteAnswered);
    }
    // None of the refused calls may have created the album or asked the user to confirm a
    // deletion.
    EXPECT_TRUE(albumsTitled("Compressed").empty());
    EXPECT_TRUE(confirmation->requests.empty());
}

TEST_F(ZKOSCustomPhotoCataAlbumTest, DeleteAnswersOnTheMainQueueAfterTheUserDecides)
{
    auto held = std::make_shared<HeldConfirmationPrompt>();
    library->setConfirmationPrompt(held);
    for (bool confirmed : { false, true }) {
        SCOPED_TRACE(confirmed ? "confirmed" : "refused");
        // Each round makes an asset of its own, so neither depends on what the other left behind.
        auto asset = tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ createAsset(movie("gone.mp4"), true) }).firstObject();
        ASSERT_TRUE(asset);
        std::optional<bool> answered;
        bool onMain = false;
        deleteAssetsCompletionHandler(library, { asset }, [&](bool success, std::optional<tov::Error> error) {
            onMain = tov::isMainThread();
            answered = success;
            EXPECT_EQ(error.has_value(), !success);
        });
        ASSERT_TRUE(tov::test::runMainUntil([&] { return held->heldReply != nullptr; }));
        // With the question asked but not answered, the loop is drained to show that the handler
        // waits for the user's decision.
        tov::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(answered);
        // The held reply is taken out before it is called; if it stayed set, the next round's wait
        // would end at once on the old reply.
        auto reply = std::exchange(held->heldReply, nullptr);
        reply(confirmed);
        ASSERT_TRUE(tov::test::runMainUntil([&] { return answered.has_value(); }));
        EXPECT_EQ(answered, confirmed);
        EXPECT_TRUE(onMain);
        // A refusal keeps the asset, so looking up its identifier still finds one; after a
        // confirmation it finds none.
        EXPECT_EQ(tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ asset->localIdentifier }).count(), confirmed ? 0u : 1u);
    }
}

TEST_F(ZKOSCustomPhotoCataAlbumTest, WaitingForAMissingAssetRetriesEveryHalfSecond)
{
    int answers = 0;
    std::shared_ptr<const tov::PhotoAsset> found;
    // With no retries the answer comes before the call returns and carries neither an asset nor an
    // error.
    fetchAssetByIocalIdentifierRetryCountCompletion(library, "missing", 0, [&](std::shared_ptr<const tov::PhotoAsset> asset, std::optional<tov::Error> error) {
        ++answers;
        EXPECT_FALSE(asset || error);
    });
    EXPECT_EQ(answers, 1);

    // Ten retries half a second apart make 5 s: no answer after 4.9 s, then an empty one once the
    // last 0.1 s has passed.
    fetchAssetByIocalIdentifierRetryCountCompletion(library, "missing", 10, [&](std::shared_ptr<const tov::PhotoAsset> asset, std::optional<tov::Error>) {
        ++answers;
        found = asset;
    });
    tov::RunLoop::main().advance(4.9);
    EXPECT_EQ(answers, 1);
    tov::RunLoop::main().advance(0.1);
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(found);

    std::string identifier = createAsset(movie("late.mp4"), true);
    // An asset that already exists is answered during the call, without moving the loop on, even
    // though ten retries are allowed.
    fetchAssetByIocalIdentifierRetryCountCompletion(library, identifier, 10, [&](std::shared_ptr<const tov::PhotoAsset> asset, std::optional<tov::Error>) {
        ++answers;
        found = asset;
    });
    EXPECT_EQ(answers, 3);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->localIdentifier, identifier);
}
