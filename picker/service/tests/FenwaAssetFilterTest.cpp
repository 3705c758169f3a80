/*
 * Runs FenwaAssetFilter over tables of made-up assets and looks only at whether modelForAsset
 * gives a model or null. The first test varies the media switches and the size limit without a
 * delegate. The second leaves those alone and varies the two answers of a delegate. Each row
 * builds a new filter and sets its fields before the call, so no setting carries over from one row
 * to the next.
 */
#include "picker/service/FenwaAssetFilter.h"
#include "picker/service/tests/PickerAssetRecords.h"

#include <gtest/gtest.h>

namespace {

using picker_test::makeAsset;

TEST(FenwaAssetFilter, MediaFlagsAndTheHiddenSizeLimitDecideWhatIsShown)
{
    const auto photo = makeAsset(tov::AssetMediaType::Image, "p.jpg", 300, 200);
    const auto gif = makeAsset(tov::AssetMediaType::Image, "g.gif", 300, 200);
    // The width of 100 is under the minimum of 200 while the height of 900 is far over 150:
    // missing one of the two limits is enough to be left out.
    const auto narrow = makeAsset(tov::AssetMediaType::Image, "n.jpg", 100, 900);
    const auto video = makeAsset(tov::AssetMediaType::Video, "v.mov", 64, 48);
    // The audio row keeps the hide switch off, so its 0 x 0 size is not held against the limits.
    const auto audio = makeAsset(tov::AssetMediaType::Audio, "a.m4a", 0, 0);

    struct Case {
        const char* name;
        std::shared_ptr<const tov::PhotoAsset> asset;
        bool video;
        bool image;
        bool hide;
        bool shown;
    };
    const Case cases[] = {
        { "photo, images allowed", photo, false, true, false, true },
        { "photo, videos only", photo, true, false, false, false },
        { "gif counts as an image", gif, true, false, false, false },
        { "video, videos allowed", video, true, false, false, true },
        { "video, images only", video, false, true, false, false },
        { "audio passes whatever is allowed", audio, false, false, false, true },
        { "too narrow, shown while not hidden", narrow, true, true, false, true },
        { "too narrow, hidden", narrow, true, true, true, false },
        { "large enough, hidden limit on", photo, true, true, true, true },
        // The size limit holds for every kind: a small video is left out too.
        { "small video, hidden limit on", video, true, true, true, false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FenwaAssetFilter filter;
        filter.allowPickingVideo = testCase.video;
        filter.allowPickingImage = testCase.image;
        // The two minimums below count only while this is on: the same narrow photo is shown in
        // the row with false and dropped in the row with true.
        filter.hideWhenCanNotSelect = testCase.hide;
        filter.minPhotoWidthSelectable = 200;
        filter.minPhotoHeightSelectable = 150;
        EXPECT_EQ(filter.modelForAsset(testCase.asset) != nullptr, testCase.shown);
    }
    // A null asset gives a null model even from a filter with default fields.
    EXPECT_EQ(FenwaAssetFilter {}.modelForAsset(nullptr), nullptr);
}

// Answers both questions from its fields. An empty field means no answer, which is a different
// case from false.
class AnsweringDelegate : public FenwaImagePickerControllerDelegate {
public:
    std::optional<bool> isAssetCanBeDisplayed(const tov::PhotoAsset&) override { return displayed; }
    std::optional<bool> isAssetCanSelect(const tov::PhotoAsset&) override { return canSelect; }
    std::optional<bool> displayed;
    std::optional<bool> canSelect;
};

// A display answer settles the matter: true with select false is shown, false with select true is
// not. The select answer counts only when the display one is empty, and with both empty the photo
// is shown.
TEST(FenwaAssetFilter, TheDisplayQuestionDecidesBeforeTheOlderSelectQuestion)
{
    const auto photo = makeAsset(tov::AssetMediaType::Image, "p.jpg", 300, 200);
    struct Case {
        std::optional<bool> displayed;
        std::optional<bool> canSelect;
        bool shown;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt, true },
        { true, false, true },
        { false, true, false },
        { std::nullopt, false, false },
        { std::nullopt, true, true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.displayed.value_or(-1) << " " << testCase.canSelect.value_or(-1));
        auto delegate = std::make_shared<AnsweringDelegate>();
        delegate->displayed = testCase.displayed;
        delegate->canSelect = testCase.canSelect;
        FenwaAssetFilter filter;
        filter.delegate = delegate;
        // Images must be allowed here, or the photo would be dropped for its kind and the
        // delegate's answers would not show in the result.
        filter.allowPickingImage = true;
        EXPECT_EQ(filter.modelForAsset(photo) != nullptr, testCase.shown);
    }
}

}
