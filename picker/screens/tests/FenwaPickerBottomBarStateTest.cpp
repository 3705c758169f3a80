/*
 * Checks the rules that turn a selection into what the bottom bar shows. forSelection() takes the
 * number picked, whether Done is always on and whether full images are wanted, and its result is
 * compared field by field with a table row. showsOriginalPhotoSize() decides from the language and
 * the width alone. Both are static, so no bar is built.
 */
#include "picker/screens/FenwaPickerBottomBarState.h"

#include <gtest/gtest.h>

namespace {

TEST(FenwaPickerBottomBarState, TheBarFollowsTheSelectionAndTheFullImageWish)
{
    struct Case {
        const char* name;
        size_t selected;
        bool alwaysEnableDone;
        bool wantsOriginal;
        FenwaPickerBottomBarState expected;
    };
    // preview, done, count shown, count, full image enabled, selected, size shown
    const Case cases[] = {
        { "nothing selected", 0, false, false, { false, false, false, "0", false, false, false } },
        { "nothing selected, Done always on", 0, true, false, { false, true, false, "0", false, false, false } },
        { "full images wanted, nothing to send", 0, false, true, { false, false, false, "0", false, false, false } },
        { "two selected", 2, false, false, { true, true, true, "2", true, false, false } },
        { "twelve selected, full images", 12, false, true, { true, true, true, "12", true, true, true } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // With nothing picked, a wish for full images is held back: the toggle shows neither
        // selected nor a size. Forcing Done on lifts Done alone, while preview and the count stay
        // off.
        const auto state = FenwaPickerBottomBarState::forSelection(testCase.selected, testCase.alwaysEnableDone, testCase.wantsOriginal);
        EXPECT_EQ(state.previewEnabled, testCase.expected.previewEnabled);
        EXPECT_EQ(state.doneEnabled, testCase.expected.doneEnabled);
        EXPECT_EQ(state.countShown, testCase.expected.countShown);
        // The text is compared even where the count is hidden; it is then "0", not empty.
        EXPECT_EQ(state.countText, testCase.expected.countText);
        EXPECT_EQ(state.originalPhotoEnabled, testCase.expected.originalPhotoEnabled);
        EXPECT_EQ(state.originalPhotoSelected, testCase.expected.originalPhotoSelected);
        EXPECT_EQ(state.originalPhotoSizeShown, testCase.expected.originalPhotoSizeShown);
    }
}

TEST(FenwaPickerBottomBarState, OnlyAVietnameseTitleOnTheNarrowestScreensLeavesTheSizeOut)
{
    struct Case {
        const char* language;
        double width;
        bool shown;
    };
    // The limit takes in 320 itself: Vietnamese loses the size at 320 and has it again at 320.5.
    // An empty language counts as any other, so it keeps the size even at 300.
    const Case cases[] = {
        { "vi", 320, false },
        { "vi", 300, false },
        { "vi", 320.5, true },
        { "vi", 390, true },
        { "en", 320, true },
        { "", 300, true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.language) + " " + std::to_string(testCase.width));
        EXPECT_EQ(FenwaPickerBottomBarState::showsOriginalPhotoSize(testCase.language, testCase.width), testCase.shown);
    }
}

}
