/*
 * Checks the wording of the question put before a deletion, and the answer given when there is
 * nobody to ask. Each row of a table is turned into asset records by records(), and the request
 * built from them is compared with the row's title and message. The second test passes no prompt,
 * once with an asset and once with an empty list, and expects opposite results.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/internal/DeletionConfirmation.h"

namespace tov::test {

namespace {

struct QuestionCase {
    std::vector<AssetMediaType> types;
    bool alreadyDeleted;
    const char* title;
    const char* message;
};

std::vector<AssetRecord> records(const QuestionCase& c)
{
    std::vector<AssetRecord> made;
    for (size_t i = 0; i < c.types.size(); ++i) {
        AssetRecord record;
        record.localIdentifier = "asset-" + std::to_string(i);
        record.mediaType = c.types[i];
        // The date goes on every record of a case or on none, so no row mixes deleted and
        // undeleted assets.
        if (c.alreadyDeleted)
            record.deletedDate = 1'700'000'000.0;
        made.push_back(record);
    }
    return made;
}

TEST(DeletionConfirmation, TheQuestionNamesTheAppWhatGoesAndWhereItGoes)
{
    using T = AssetMediaType;
    // One asset is called "this photo"; several get their number. A photo with a video shares no
    // noun and becomes "2 items", and audio alone is "this item" too.
    const QuestionCase cases[] = {
        { { T::Image }, false, "Allow \u201CShrink\u201D to delete this photo?", "It will be moved to Recently Deleted." },
        { { T::Video }, false, "Allow \u201CShrink\u201D to delete this video?", "It will be moved to Recently Deleted." },
        { { T::Image, T::Image }, false, "Allow \u201CShrink\u201D to delete 2 photos?", "They will be moved to Recently Deleted." },
        { { T::Video, T::Video, T::Video }, true, "Allow \u201CShrink\u201D to delete 3 videos?", "This cannot be undone." },
        { { T::Image, T::Video }, false, "Allow \u201CShrink\u201D to delete 2 items?", "They will be moved to Recently Deleted." },
        { { T::Audio }, true, "Allow \u201CShrink\u201D to delete this item?", "This cannot be undone." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto request = photos::DeletionConfirmation::request("Shrink", records(c));
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.message, c.message);
        EXPECT_EQ(request.assetIdentifiers.size(), c.types.size());
        EXPECT_EQ(request.confirmButtonTitle, "Delete");
    }
}

TEST(DeletionConfirmation, WithoutAPromptNobodyCanAllowItAndTheDeletionIsRefused)
{
    // The refusal carries the same code as a user's cancel, so a caller handles both in one way.
    auto refused = photos::DeletionConfirmation::ask(nullptr, "Shrink", records({ { AssetMediaType::Image }, false, "", "" }));
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().code, static_cast<int64_t>(PhotosErrorCode::UserCancelled));
    EXPECT_FALSE(photos::DeletionConfirmation::ask(nullptr, "Shrink", {}).isError()) << "nothing to delete needs no question";
}

} // namespace

} // namespace tov::test
