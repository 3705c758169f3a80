/*
 * Checks the rules that decide what a tap on a select button does, when Done is refused, whether a
 * pick goes out as a video and how large the finished images are. They are static functions of the
 * limits and the current selection, so no picker is needed. The delegate's refusal is passed in as
 * a function, which lets a test count how often it is asked. Most checks are tables with one
 * situation to a row.
 */
#include "picker/screens/FenwaPhotoGridSelectionRules.h"

#include <gtest/gtest.h>

namespace {

using Rules = FenwaPhotoGridSelectionRules;
using Outcome = Rules::TapOutcome;
using Type = FenwaAssetModelMediaType;

TEST(FenwaPhotoGridSelectionRules, ATapDeselectsRefusesSelectsOrFinishesASinglePick)
{
    // The default limits. The rows using them rely on nine picks being full and two not.
    const Rules::Limits nine {};
    Rules::Limits singleNoPreview;
    singleNoPreview.maxImagesCount = 1;
    singleNoPreview.allowPreview = false;
    // Each set of limits below copies an earlier one and changes a single field, so rows that
    // differ in outcome point to that field.
    Rules::Limits manyNoPreview = singleNoPreview;
    manyNoPreview.maxImagesCount = 9;
    Rules::Limits manyVideosNoPreview = manyNoPreview;
    manyVideosNoPreview.allowPickingMultipleVideo = true;
    Rules::Limits singleWithPreview = singleNoPreview;
    singleWithPreview.allowPreview = true;

    struct Case {
        const char* name;
        bool wasSelected;
        size_t selected;
        // The delegate's answer, should it be asked.
        bool refused;
        Type type;
        Rules::Limits limits;
        Outcome expected;
    };
    // The order of the checks shows in the first rows: deselecting comes before the maximum, and
    // the maximum before the delegate. Finishing at once needs preview to be off and either a
    // maximum of one or a lone video or GIF; with several videos allowed, a video stays.
    const Case cases[] = {
        { "a selected item is deselected, even at the maximum", true, 9, true, Type::Photo, nine, Outcome::Deselect },
        { "at the maximum", false, 9, false, Type::Photo, nine, Outcome::RefuseAtMaximum },
        { "the maximum is told before the delegate is asked", false, 9, true, Type::Photo, nine, Outcome::RefuseAtMaximum },
        { "refused by the delegate", false, 2, true, Type::Photo, nine, Outcome::RefuseByDelegate },
        { "a photo with preview", false, 2, false, Type::Photo, nine, Outcome::SelectAndStay },
        { "a single photo with preview stays", false, 0, false, Type::Photo, singleWithPreview, Outcome::SelectAndStay },
        { "a single photo without preview finishes", false, 0, false, Type::Photo, singleNoPreview, Outcome::SelectAndFinish },
        { "a photo of many without preview stays", false, 0, false, Type::Photo, manyNoPreview, Outcome::SelectAndStay },
        { "a video of many without preview finishes", false, 0, false, Type::Video, manyNoPreview, Outcome::SelectAndFinish },
        { "a GIF counts as a video here", false, 0, false, Type::PhotoGif, manyNoPreview, Outcome::SelectAndFinish },
        { "many videos allowed", false, 3, false, Type::Video, manyVideosNoPreview, Outcome::SelectAndStay },
        { "audio is neither", false, 0, false, Type::Audio, manyNoPreview, Outcome::SelectAndStay },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        int asked = 0;
        // Passed as a function and not as a bool, so the rule can decide without asking.
        const auto refused = [&] {
            ++asked;
            return testCase.refused;
        };
        EXPECT_EQ(Rules::outcomeOfTap(testCase.wasSelected, testCase.selected, refused, testCase.type, testCase.limits), testCase.expected);
        // A deselection or a full selection never asks the delegate.
        if (testCase.expected == Outcome::Deselect || testCase.expected == Outcome::RefuseAtMaximum) {
            // Asking here could make the delegate react to a tap that is already decided.
            EXPECT_EQ(asked, 0);
        }
    }
}

TEST(FenwaPhotoGridSelectionRules, DoneIsRefusedOnlyBelowASetMinimum)
{
    struct Case {
        int64_t minimum;
        size_t selected;
        bool refused;
    };
    // A minimum of 0 or below counts as not set, so an empty selection may finish. With a minimum
    // of 2, one pick is refused and two are enough.
    const Case cases[] = { { 0, 0, false }, { 2, 1, true }, { 2, 2, false }, { 2, 0, true }, { -1, 0, false } };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.minimum << " " << testCase.selected);
        Rules::Limits limits;
        limits.minImagesCount = testCase.minimum;
        EXPECT_EQ(Rules::isDoneRefused(testCase.selected, limits), testCase.refused);
    }
}

// Builds an asset with just an identifier and a media type; the rule tested with it looks at what
// kind of asset it is.
std::shared_ptr<const tov::PhotoAsset> assetOfType(tov::AssetMediaType type)
{
    tov::AssetRecord record;
    record.localIdentifier = "rules-asset";
    record.mediaType = type;
    return tov::PhotoAsset::create(record, {});
}

TEST(FenwaPhotoGridSelectionRules, OnlyASingleVideoPickGoesOutAsAVideo)
{
    const auto video = assetOfType(tov::AssetMediaType::Video);
    const auto photo = assetOfType(tov::AssetMediaType::Image);
    struct Case {
        const char* name;
        int64_t maximum;
        bool allowVideo;
        // The first picked asset, or null when nothing is picked.
        std::shared_ptr<const tov::PhotoAsset> first;
        bool asVideo;
    };
    // Three things must hold together: a maximum of one, videos allowed and a video picked. Each
    // of the other rows breaks one of them.
    const Case cases[] = {
        { "single video", 1, true, video, true },
        { "videos not allowed", 1, false, video, false },
        { "one of many", 9, true, video, false },
        { "a photo", 1, true, photo, false },
        { "nothing", 1, true, nullptr, false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Rules::Limits limits;
        limits.maxImagesCount = testCase.maximum;
        limits.allowPickingVideo = testCase.allowVideo;
        EXPECT_EQ(Rules::finishesAsVideo(limits, testCase.first), testCase.asVideo);
    }
}

TEST(FenwaPhotoGridSelectionRules, DoneImagesAreThePhotoWidthAcrossInTheirAspect)
{
    // The height follows the aspect: 828 * 3000 / 4000 = 621.
    EXPECT_EQ(Rules::doneImageSize(828, { 4000, 3000 }), (tov::Size { 828, 621 }));
    // 828 * 4001 / 3000 is about 1104.3, and the fraction is dropped.
    EXPECT_EQ(Rules::doneImageSize(828, { 3000, 4001 }), (tov::Size { 828, 1104 })) << "rounded down";
    // Scaling would divide by the width, so a size with zero width comes back as it is.
    EXPECT_EQ(Rules::doneImageSize(828, { 0, 10 }), (tov::Size { 0, 10 })) << "no width, no scaling";
}

}
