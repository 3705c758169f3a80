/*
 * Checks the rules that turn a library asset into what the picker displays: its kind, its duration
 * text, its model, and which album counts as the camera roll. All calls are static and take their
 * whole input as arguments, so the tests need no set-up and share nothing. The kind and the
 * rounded duration are tested on their own first, then together through modelForAsset.
 */
#include "picker/service/FenwaAssetMediaRules.h"
#include "picker/service/tests/PickerAssetRecords.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using picker_test::makeAsset;

TEST(FenwaAssetMediaRules, TheKindComesFromTheMediaTypeAndAGifFromItsNameAlone)
{
    struct Case {
        tov::AssetMediaType type;
        const char* filename;
        FenwaAssetModelMediaType expected;
    };
    // Only the last three letters of an image's name count, in either case and with no dot needed,
    // so "GIF" alone is a GIF. "if" and the empty name are shorter than the ending and must not be
    // read out of range. "a.gifv" merely contains it. An Unknown type ends up as Photo even with a
    // .gif name.
    const Case cases[] = {
        { tov::AssetMediaType::Image, "a.jpg", FenwaAssetModelMediaType::Photo },
        { tov::AssetMediaType::Image, "a.gif", FenwaAssetModelMediaType::PhotoGif },
        { tov::AssetMediaType::Image, "A.GiF", FenwaAssetModelMediaType::PhotoGif },
        { tov::AssetMediaType::Image, "GIF", FenwaAssetModelMediaType::PhotoGif },
        { tov::AssetMediaType::Image, "if", FenwaAssetModelMediaType::Photo },
        { tov::AssetMediaType::Image, "", FenwaAssetModelMediaType::Photo },
        { tov::AssetMediaType::Image, "a.gifv", FenwaAssetModelMediaType::Photo },
        // A video named .gif is still a video.
        { tov::AssetMediaType::Video, "clip.gif", FenwaAssetModelMediaType::Video },
        { tov::AssetMediaType::Audio, "a.m4a", FenwaAssetModelMediaType::Audio },
        { tov::AssetMediaType::Unknown, "a.gif", FenwaAssetModelMediaType::Photo },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.filename);
        EXPECT_EQ(FenwaAssetMediaRules::mediaTypeOf(*makeAsset(testCase.type, testCase.filename)), testCase.expected);
    }
}

TEST(FenwaAssetMediaRules, DurationsRoundToNearestWithHalvesToEvenAndNonsenseToZero)
{
    struct Case {
        double seconds;
        int64_t expected;
    };
    // A half goes to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Just past the
    // half, 2.51 gives 3. NaN and infinity need a check of their own, because converting them to
    // an integer is undefined in C++.
    const Case cases[] = {
        { 0.4, 0 },
        { 0.5, 0 },
        { 1.5, 2 },
        { 2.5, 2 },
        { 2.51, 3 },
        { 59.5, 60 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.seconds);
        EXPECT_EQ(FenwaAssetMediaRules::roundedDurationSeconds(testCase.seconds), testCase.expected);
    }
    // Minutes run on past 59: there is no hours part.
    EXPECT_EQ(FenwaAssetMediaRules::durationText(3600), "60:00");
}

TEST(FenwaAssetMediaRules, AModelCarriesTheKindAndOnlyAVideoItsDuration)
{
    EXPECT_EQ(FenwaAssetMediaRules::modelForAsset(nullptr), nullptr);
    // 65.4 seconds round to 65, which is one minute and five seconds, with the seconds padded to
    // two digits.
    const auto video = FenwaAssetMediaRules::modelForAsset(makeAsset(tov::AssetMediaType::Video, "v.mov", 100, 100, 65.4));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->type, FenwaAssetModelMediaType::Video);
    EXPECT_EQ(video->timeLength, "1:05");
    // A sound's length is not shown.
    const auto audio = FenwaAssetMediaRules::modelForAsset(makeAsset(tov::AssetMediaType::Audio, "a.m4a", 100, 100, 65.4));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->timeLength, "0:00");
}

TEST(FenwaAssetMediaRules, TheCameraRollIsTheUserLibraryExceptOnEarlyEightSystems)
{
    const auto userLibrary = tov::AssetCollection::create("library", tov::AssetCollectionType::SmartAlbum,
        tov::AssetCollectionSubtype::SmartAlbumUserLibrary, "Recents", 1);
    const auto recentlyAdded = tov::AssetCollection::create("recent", tov::AssetCollectionType::SmartAlbum,
        tov::AssetCollectionSubtype::SmartAlbumRecentlyAdded, "Recently Added", 1);
    struct Case {
        const char* version;
        bool userLibraryIsCameraRoll;
    };
    // The switch lies between 8.0.2 and 8.0.3. A bare "8" falls on the early side, just like
    // 8.0.2, so missing parts of the version must not break the comparison.
    const Case cases[] = { { "17.4", true }, { "8.0.2", false }, { "8", false }, { "8.0.3", true }, { "8.1", true } };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.version);
        EXPECT_EQ(FenwaAssetMediaRules::isCameraRollAlbum(*userLibrary, testCase.version), testCase.userLibraryIsCameraRoll);
        // Exactly one of the two albums is the camera roll for a given version, hence the negated
        // expectation: on 8.0.2 it is Recently Added, on 8.1 the user library.
        EXPECT_EQ(FenwaAssetMediaRules::isCameraRollAlbum(*recentlyAdded, testCase.version), !testCase.userLibraryIsCameraRoll);
    }
}

}
