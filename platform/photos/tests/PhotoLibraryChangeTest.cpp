/*
 * Covers changes to the library from the change block to its visible results: stored assets and
 * files, albums, deletion questions and observer notifications. Requests made inside one block are
 * applied together and succeed or fail as a unit, with results read back through fresh fetches.
 * Deletion has two stages, first into Recently Deleted and then for good, and each stage depends
 * on a confirmation prompt. Observers are told off the main thread, so tests wait for them with
 * runMainUntil before they look at what was recorded.
 */
#include "PhotosTestSupport.h"

#include "platform/foundation/Locale.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/AssetCollectionChangeRequest.h"

#include <future>

namespace tov::test {

namespace {

class PhotoLibraryChanges : public PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        // Registered after opening, because the registration belongs to this library object. A
        // test that opened the library again would have to register the observer anew.
        library->registerChangeObserver(observer);
    }
    // Fetches the album anew on every call, so a count read from the result reflects the changes
    // made so far. An album object kept from before a change should not be relied on for that.
    std::shared_ptr<const AssetCollection> smartAlbum(AssetCollectionSubtype subtype)
    {
        return AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, subtype).firstObject();
    }
    // Held by the fixture for the whole test, as registering an observer is not relied on to keep
    // it alive.
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
};

TEST_F(PhotoLibraryChanges, AssetCreatedFromAFileIsFetchableByItsPlaceholderIdentifier)
{
    std::string path = writeFixture("IMG_0042.JPG", makeJpeg(40, 30));
    std::promise<std::pair<bool, std::string>> finished;
    std::string identifier;
    // Returns before the work is finished. The captured locals stay valid because the test waits
    // on the promise before it reads the identifier or leaves the scope.
    library->performChanges(
        [&] {
            auto request = AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path);
            request->setFavorite(true);
            request->setLocation(GeoLocation { 48.85, 2.35, std::nullopt });
            request->setCreationDate(1700000000.0);
            // The placeholder already carries the final identifier while the block is still
            // running, before the asset can be fetched. The fetch further down finds the finished
            // asset by this same value.
            identifier = request->placeholderForCreatedAsset()->localIdentifier;
        },
        [&](bool success, std::optional<Error> error) {
            EXPECT_FALSE(DispatchQueue::main()->isCurrent());
            finished.set_value({ success, error ? error->toString() : "" });
        });
    // Blocks the main thread without turning its loop. That works because the completion is
    // delivered elsewhere, as the check inside it confirms; a completion sent to the main queue
    // would hang here.
    auto [success, message] = finished.get_future().get();
    ASSERT_TRUE(success) << message;

    auto assets = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier });
    ASSERT_EQ(assets.count(), 1u);
    EXPECT_EQ(assets[0]->valueForKey("filename"), "IMG_0042.JPG");
    EXPECT_EQ(assets[0]->pixelWidth, 40);
    EXPECT_TRUE(assets[0]->favorite);
    EXPECT_EQ(assets[0]->creationDate, 1700000000.0);
    EXPECT_EQ(assets[0]->location, (GeoLocation { 48.85, 2.35, std::nullopt }));
    EXPECT_EQ(smartAlbum(AssetCollectionSubtype::SmartAlbumFavorites)->estimatedAssetCount, 1u);
    // Creating the asset and setting its favorite flag, location and date in one block give a
    // single notification, not one for each setter.
    ASSERT_TRUE(runMainUntil([&] { return observer->count() == 1; }));
    EXPECT_EQ(observer->changes[0].insertedAssetIdentifiers, std::set<std::string> { identifier });
}

TEST_F(PhotoLibraryChanges, AFileThatIsNotMediaFailsTheWholeChangeAndLeavesNothing)
{
    std::string good = writeFixture("good.png", makePng(4, 4));
    // Has a photo's extension but holds the five letters of a greeting, so it must be refused for
    // its content and not for its name.
    std::string bad = writeFixture("notes.jpg", { 'h', 'e', 'l', 'l', 'o' });
    auto result = library->performChangesAndWait([&] {
        // The valid file is requested first, so by the time the bad one fails there may be work to
        // undo. The checks below demand no asset, no stored file and no temporary file from
        // either.
        AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(good);
        AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(bad);
    });
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().code, PhotosErrorCode::InvalidResource);
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(configuration.rootPath + "/media"));
    EXPECT_TRUE(std::filesystem::is_empty(configuration.rootPath + "/tmp"));
    // A video request for a photo is refused too.
    EXPECT_TRUE(library->performChangesAndWait([&] { AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(good); }).isError());
}

TEST_F(PhotoLibraryChanges, ImageDataBecomesAPhotoWithAGeneratedName)
{
    std::string identifier;
    ASSERT_FALSE(library->performChangesAndWait([&] {
                            identifier = AssetChangeRequest::creationRequestForAssetFromImageData(makePng(6, 3))->placeholderForCreatedAsset()->localIdentifier;
                        })
                     .isError());
    auto asset = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier })[0];
    // Raw data brings no file name, so the library makes one up: a number, here the first in a
    // fresh library, and an extension that matches the PNG content.
    EXPECT_EQ(asset->valueForKey("filename"), "IMG_0001.PNG");
    EXPECT_EQ(asset->pixelWidth, 6);
    EXPECT_EQ(asset->pixelHeight, 3);
}

TEST_F(PhotoLibraryChanges, TwoAlbumsWithOneTitleAreBothListedAndFoundByTitle)
{
    std::string first;
    std::string second;
    ASSERT_FALSE(library->performChangesAndWait([&] {
                            first = AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Compressed")->placeholderForCreatedAssetCollection()->localIdentifier;
                        })
                     .isError());
    ASSERT_FALSE(library->performChangesAndWait([&] {
                            second = AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Compressed")->placeholderForCreatedAssetCollection()->localIdentifier;
                        })
                     .isError());
    // Titles are not keys. Creating a second album with a title already in use makes a new album,
    // so code that wants to reuse one has to search by title first.
    EXPECT_NE(first, second);
    FetchOptions byTitle;
    byTitle.localizedTitle = "Compressed";
    auto albums = AssetCollection::fetchTopLevelUserCollections(byTitle);
    ASSERT_EQ(albums.count(), 2u);
    // The result is expected in order of creation, which callers that take the first match depend
    // on.
    EXPECT_EQ(albums[0]->localIdentifier, first);
    EXPECT_EQ(albums[1]->localIdentifier, second);
    EXPECT_EQ(albums[0]->assetCollectionSubtype, AssetCollectionSubtype::AlbumRegular);
    EXPECT_EQ(AssetCollection::fetchAssetCollectionsWithLocalIdentifiers({ second }).count(), 1u);
}

TEST_F(PhotoLibraryChanges, SmartAlbumsHaveTheirSubtypesAndHiddenAndDeletedOnesStayOutOfTheRest)
{
    auto all = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::Any);
    std::vector<AssetCollectionSubtype> subtypes;
    for (const auto& album : all)
        subtypes.push_back(album->assetCollectionSubtype);
    // Compares the order as well as the set, while the library is still empty: the smart albums
    // are listed even when they have nothing in them. Adding or moving one means changing this
    // list.
    EXPECT_EQ(subtypes, (std::vector<AssetCollectionSubtype> { AssetCollectionSubtype::SmartAlbumUserLibrary, AssetCollectionSubtype::SmartAlbumVideos, AssetCollectionSubtype::SmartAlbumFavorites, AssetCollectionSubtype::SmartAlbumRecentlyAdded, AssetCollectionSubtype::SmartAlbumAllHidden, AssetCollectionSubtype::SmartAlbumRecentlyDeleted }));

    std::string hidden = createAsset(writeFixture("a.png", makePng(4, 4)));
    std::string shown = createAsset(writeFixture("b.png", makePng(4, 4)));
    ASSERT_FALSE(library->performChangesAndWait([&] {
                            // The request is built from a freshly fetched asset inside the block;
                            // edits to existing assets go through a change request just as
                            // creation does.
                            AssetChangeRequest::changeRequestForAsset(*PhotoAsset::fetchAssetsWithLocalIdentifiers({ hidden })[0])->setHidden(true);
                        })
                     .isError());
    // Of the two assets, a.png counts in the hidden album alone, while b.png makes up the single
    // item in both other albums.
    EXPECT_EQ(smartAlbum(AssetCollectionSubtype::SmartAlbumAllHidden)->estimatedAssetCount, 1u);
    EXPECT_EQ(smartAlbum(AssetCollectionSubtype::SmartAlbumUserLibrary)->estimatedAssetCount, 1u);
    EXPECT_EQ(smartAlbum(AssetCollectionSubtype::SmartAlbumRecentlyAdded)->estimatedAssetCount, 1u);
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().firstObject()->localIdentifier, shown);
    FetchOptions withHidden;
    // Hidden assets are left out by default and have to be asked for, which raises the count from
    // 1 to 2.
    withHidden.includeHiddenAssets = true;
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions(withHidden).count(), 2u);
}

TEST_F(PhotoLibraryChanges, DeleteAsksTellsObserversLeavesAlbumsAndCanBeRestored)
{
    std::string identifier = createAsset(writeFixture("trip.jpg", makeJpeg(8, 8)));
    std::string album;
    ASSERT_FALSE(library->performChangesAndWait([&] {
                            auto request = AssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle("Trips");
                            // The album is created and filled in the same block, by identifier, so
                            // the membership is in place as soon as the change is committed.
                            request->addAssetsWithIdentifiers({ identifier });
                            album = request->placeholderForCreatedAssetCollection()->localIdentifier;
                        })
                     .isError());
    auto asset = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier })[0];
    EXPECT_EQ(AssetCollection::fetchAssetCollectionsContainingAsset(*asset, AssetCollectionType::Album).count(), 1u);
    // Waits for the notifications of the asset and of the album first, so that the one for the
    // deletion is reliably the third, at index 2.
    ASSERT_TRUE(runMainUntil([&] { return observer->count() == 2; }));

    // Asked from the main thread: the main loop keeps turning while the prompt is up.
    ASSERT_FALSE(library->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ asset }); }).isError());
    ASSERT_EQ(confirmation->requests.size(), 1u);
    EXPECT_EQ(confirmation->requests[0].title, "Allow \u201CThis app\u201D to delete this photo?");
    EXPECT_EQ(confirmation->requests[0].assetIdentifiers, std::vector<std::string> { identifier });
    ASSERT_TRUE(runMainUntil([&] { return observer->count() == 3; }));
    EXPECT_EQ(observer->changes[2].removedAssetIdentifiers, std::set<std::string> { identifier });
    // The album was not named in the deletion, yet it is reported as changed because it lost a
    // member.
    EXPECT_EQ(observer->changes[2].changedCollectionIdentifiers, std::set<std::string> { album });

    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 0u);
    EXPECT_EQ(PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).count(), 0u);
    EXPECT_EQ(AssetCollection::fetchAssetCollectionsWithLocalIdentifiers({ album })[0]->estimatedAssetCount, 0u);
    // Ordinary fetches no longer return the asset, even by identifier, so restoring has to start
    // from the object found in this album.
    auto deleted = PhotoAsset::fetchAssetsInAssetCollection(*smartAlbum(AssetCollectionSubtype::SmartAlbumRecentlyDeleted));
    ASSERT_EQ(deleted.count(), 1u);

    ASSERT_FALSE(library->performChangesAndWait([&] { AssetChangeRequest::restoreAssets({ deleted[0] }); }).isError());
    auto restored = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier });
    ASSERT_EQ(restored.count(), 1u);
    // Restoring brings back the asset under its old identifier but not its album membership; the
    // deletion ended that for good.
    EXPECT_EQ(AssetCollection::fetchAssetCollectionsContainingAsset(*restored[0], AssetCollectionType::Album).count(), 0u);
    EXPECT_EQ(smartAlbum(AssetCollectionSubtype::SmartAlbumRecentlyDeleted)->estimatedAssetCount, 0u);
    // The stored file outlives the first stage of deletion, which is what makes restoring
    // possible.
    EXPECT_TRUE(std::filesystem::exists(library->storedFilePath(restored[0]->record())));
}

TEST_F(PhotoLibraryChanges, DeletingFromRecentlyDeletedRemovesTheFileForGood)
{
    std::string identifier = createAsset(writeFixture("gone.png", makePng(4, 4)));
    auto asset = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier })[0];
    // The path is worked out while the asset is still present, so that it can be checked after the
    // record is gone.
    std::string stored = library->storedFilePath(asset->record());
    ASSERT_FALSE(library->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ asset }); }).isError());
    auto deleted = PhotoAsset::fetchAssetsInAssetCollection(*smartAlbum(AssetCollectionSubtype::SmartAlbumRecentlyDeleted));
    // The same request means something else for an asset that is already in Recently Deleted: it
    // is removed with its file, and the question warns that this is final.
    ASSERT_FALSE(library->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ deleted[0] }); }).isError());
    EXPECT_EQ(confirmation->requests.back().message, "This cannot be undone.");
    EXPECT_FALSE(std::filesystem::exists(stored));
    EXPECT_EQ(smartAlbum(AssetCollectionSubtype::SmartAlbumRecentlyDeleted)->estimatedAssetCount, 0u);
}

// The system's question names how many of what are to go, in the user's language
// (the platform's own table), whatever language the app speaks.
TEST_F(PhotoLibraryChanges, TheDeletionQuestionCountsTheItemsInTheUsersLanguage)
{
    struct Case {
        std::vector<std::string> languages;
        std::string title;
        std::string message;
        std::string confirm;
        std::string cancel;
    };
    // The regional code de-DE has to find the German texts and must not fall through to the
    // English listed after it. The quotation marks and the place of the number differ by language,
    // so whole sentences are compared.
    const Case cases[] = {
        { { "en" }, "Allow \u201CThis app\u201D to delete 2 photos?", "They will be moved to Recently Deleted.", "Delete", "Don\u2019t Allow" },
        { { "de-DE", "en" }, "\u201EThis app\u201C erlauben, 2 Fotos zu l\u00F6schen?", "Sie werden nach \u201EZuletzt gel\u00F6scht\u201C bewegt.",
            "L\u00F6schen", "Nicht erlauben" },
        { { "ja" }, "\u201CThis app\u201D\u306B2\u679A\u306E\u5199\u771F\u306E\u524A\u9664\u3092\u8A31\u53EF\u3057\u307E\u3059\u304B?",
            "\u3053\u308C\u3089\u306F\u300C\u6700\u8FD1\u524A\u9664\u3057\u305F\u9805\u76EE\u300D\u306B\u79FB\u52D5\u3055\u308C\u307E\u3059\u3002",
            "\u524A\u9664", "\u8A31\u53EF\u3057\u306A\u3044" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.front());
        // Set before the deletion, since the question is worded when it is asked.
        Locale::setPreferredLanguagesOverride(c.languages);
        // The language is part of the file name, as in a-de-DE.png, which keeps the fixtures of
        // one round apart from those of the next.
        auto first = createAsset(writeFixture("a-" + c.languages.front() + ".png", makePng(4, 4)));
        auto second = createAsset(writeFixture("b-" + c.languages.front() + ".png", makePng(4, 4)));
        // Fetched by identifier, so just this round's two assets are deleted and the number in the
        // question stays 2.
        auto assets = PhotoAsset::fetchAssetsWithLocalIdentifiers({ first, second });
        ASSERT_EQ(assets.count(), 2u);
        ASSERT_FALSE(library->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ assets[0], assets[1] }); }).isError());
        // Refers to the newest recorded question and is used up before the next round adds
        // another.
        const ConfirmationRequest& asked = confirmation->requests.back();
        EXPECT_EQ(asked.title, c.title);
        EXPECT_EQ(asked.message, c.message);
        EXPECT_EQ(asked.confirmButtonTitle, c.confirm);
        EXPECT_EQ(asked.cancelButtonTitle, c.cancel);
    }
    // The override is static and outlasts the fixture, and other tests here compare English
    // question texts, so it is put back to English.
    Locale::setPreferredLanguagesOverride(std::vector<std::string> { "en" });
}

TEST_F(PhotoLibraryChanges, ARefusedOrUnaskableDeletionKeepsTheAsset)
{
    std::string identifier = createAsset(writeFixture("keep.png", makePng(4, 4)));
    auto asset = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier })[0];
    auto refusing = std::make_shared<FixedConfirmationPrompt>(false);
    library->setConfirmationPrompt(refusing);
    auto refused = library->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ asset }); });
    ASSERT_TRUE(refused.isError());
    // A refusal reaches the caller as an error of its own, so it can be told apart from a deletion
    // that went wrong.
    EXPECT_EQ(refused.error().code, PhotosErrorCode::UserCancelled);
    EXPECT_EQ(refusing->requests.size(), 1u);
    // With no prompt at all nobody can agree, and the deletion fails as well. A missing prompt
    // must not count as consent.
    library->setConfirmationPrompt({});
    EXPECT_TRUE(library->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ asset }); }).isError());
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 1u);
}

TEST_F(PhotoLibraryChanges, ObserversRunOffMainAndMayUnregisterOthersDuringACallback)
{
    auto second = std::make_shared<RecordingObserver>();
    // Registered after the fixture's observer, so the fixture's observer has its turn first and
    // can remove this one during the same round.
    library->registerChangeObserver(second);
    std::atomic<bool> ranOnMain { false };
    // The callback removes the other observer and then itself while a notification is being
    // delivered, so delivery has to cope with the list changing under it. The flag stays true once
    // set, whichever call set it.
    observer->onChange = [&] {
        ranOnMain = ranOnMain || DispatchQueue::main()->isCurrent();
        library->unregisterChangeObserver(second.get());
        library->unregisterChangeObserver(observer.get());
    };
    createAsset(writeFixture("one.png", makePng(4, 4)));
    // By now the first observer may still be waiting for its turn; either way this second change
    // must not raise its count above 1.
    createAsset(writeFixture("two.png", makePng(4, 4)));
    ASSERT_TRUE(runMainUntil([&] { return observer->count() == 1; }));
    // Unregistered by the first observer before its turn: never called.
    RunLoop::main().runUntil([] { return false; }, 0.2);
    // The loop above ran with a condition that stays false, so the full 0.2 seconds passed and a
    // stray call had time to show up.
    EXPECT_EQ(second->count(), 0u);
    EXPECT_EQ(observer->count(), 1u);
    EXPECT_FALSE(ranOnMain);
}

TEST_F(PhotoLibraryChanges, AnObserverMayPerformChangesFromItsCallback)
{
    std::string path = writeFixture("echo.png", makePng(4, 4));
    std::atomic<bool> nestedSucceeded { false };
    observer->onChange = [&] {
        // Stops the chain after one step. The nested creation triggers this callback again, and
        // without the check each call would create another asset. The current change is already
        // recorded when the callback runs, so the size is 1 the first time and 2 the second.
        if (observer->changes.size() != 1)
            return;
        // Waits for a whole change from inside a notification, so the library must not hold
        // anything during delivery that committing a change needs.
        nestedSucceeded = !library->performChangesAndWait([&] { AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path); }).isError();
    };
    createAsset(path);
    ASSERT_TRUE(runMainUntil([&] { return observer->count() == 2; }));
    EXPECT_TRUE(nestedSucceeded);
    EXPECT_EQ(PhotoAsset::fetchAssetsWithOptions().count(), 2u);
}

TEST_F(PhotoLibraryChanges, AnObserverDestroyedBeforeAChangeIsSkipped)
{
    auto shortLived = std::make_shared<RecordingObserver>();
    library->registerChangeObserver(shortLived);
    // Drops the test's own reference without unregistering. The later notification to the
    // fixture's observer shows that delivery carries on past the one that is gone.
    shortLived.reset();
    createAsset(writeFixture("one.png", makePng(4, 4)));
    ASSERT_TRUE(runMainUntil([&] { return observer->count() == 1; }));
}

TEST_F(PhotoLibraryChanges, ARequestForAMissingAssetFailsTheChange)
{
    std::string identifier = createAsset(writeFixture("x.png", makePng(4, 4)));
    auto asset = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier })[0];
    ASSERT_FALSE(library->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ asset }); }).isError());
    // The asset object is still usable in memory, but what it stands for is now in Recently
    // Deleted. For an edit that counts as not found, and the change fails instead of altering a
    // deleted item.
    auto result = library->performChangesAndWait([&] { AssetChangeRequest::changeRequestForAsset(*asset)->setFavorite(true); });
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.error().code, PhotosErrorCode::IdentifierNotFound);
}

} // namespace
} // namespace tov::test
