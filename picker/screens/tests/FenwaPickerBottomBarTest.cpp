/*
 * Builds the bottom bar from options and a computed state, then checks its layout, how it shows a
 * state and what its buttons set off. The fixture's make() joins the pieces: it works out the
 * state, creates the bar and gives it three hooks that write to one list, which the button test
 * reads back. The tests set the options before calling make(), since they decide whether the full
 * image toggle exists at all.
 */
#include "picker/screens/FenwaPickerBottomBar.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

class BottomBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        tov::Screen::main().configure(tov::Screen::phone());
        // The manager is shared between tests, so it is dropped before and after each one to start
        // without leftovers.
        ZKOSFenwaImageIccpManager::deallocManager();
        options.setMaxImagesCount(9);
        options.configDefaultBtnTitle();
    }
    void TearDown() override { ZKOSFenwaImageIccpManager::deallocManager(); }
    // The full image wish goes both to the bar and to the state it starts from, so the two agree.
    // The hooks capture the fixture, so a bar must not outlive it.
    std::unique_ptr<FenwaPickerBottomBar> make(size_t selected, bool original = false)
    {
        return FenwaPickerBottomBar::create(options, original, FenwaPickerBottomBarState::forSelection(selected, false, original), false,
            { .preview = [this] { heard.push_back("preview"); }, .originalPhoto = [this] { heard.push_back("full image"); }, .done = [this] { heard.push_back("done"); } });
    }

    FenwaImagePickerOptions options;
    std::vector<std::string> heard;
};

TEST_F(BottomBar, DoneSitsAtTheRightEdgeWithTheBadgeBesideItAndPreviewTakesRoomOnlyWhenPreviewsAreOn)
{
    struct Case {
        const char* name;
        bool allowPreview;
        double width;
    };
    const Case cases[] = { { "phone, previews", true, 390 }, { "phone, no previews", false, 390 }, { "tablet, previews", true, 820 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.allowPreview = c.allowPreview;
        auto bar = make(2);
        bar->layout(c.width, 700, 84);
        EXPECT_EQ(bar->view()->frame(), tov::Rect(0, 700, c.width, 84));
        const auto done = bar->doneButton()->frame();
        EXPECT_GE(done.width(), 44) << "never narrower than a finger";
        // Its fitted title ends 12 points from the edge.
        EXPECT_NEAR(done.origin.x + bar->doneButton()->sizeThatFits({ 0, 0 }).width, c.width - 12, 0.001);
        EXPECT_GT(done.origin.x, c.width / 2);
        // The badge is 24 points wide and starts 29 before Done, which leaves a gap of 5.
        EXPECT_EQ(bar->numberImageView()->frame(), tov::Rect(done.origin.x - 29, 13, 24, 24));
        EXPECT_EQ(bar->numberLabel()->frame(), bar->numberImageView()->frame());
        // Without previews the button still exists and keeps its place at 10, but has no width.
        EXPECT_EQ(bar->previewButton()->frame().width() > 0, c.allowPreview);
        EXPECT_EQ(bar->previewButton()->frame().origin.x, 10);
    }
}

TEST_F(BottomBar, ItShowsTheStateItIsHanded)
{
    auto bar = make(0);
    EXPECT_FALSE(bar->previewButton()->isEnabled());
    EXPECT_FALSE(bar->doneButton()->isEnabled());
    EXPECT_TRUE(bar->numberLabel()->isHidden());
    EXPECT_TRUE(bar->numberImageView()->isHidden());

    bar->apply(FenwaPickerBottomBarState::forSelection(3, false, false));
    EXPECT_TRUE(bar->previewButton()->isEnabled());
    EXPECT_TRUE(bar->doneButton()->isEnabled());
    EXPECT_FALSE(bar->numberLabel()->isHidden());
    EXPECT_EQ(bar->numberLabel()->text(), "3");

    // The badge goes by the count and not by Done, so it stays hidden here although Done is
    // enabled.
    bar->apply(FenwaPickerBottomBarState::forSelection(0, true, false));
    EXPECT_TRUE(bar->doneButton()->isEnabled()) << "the picker may always enable Done";
    EXPECT_TRUE(bar->numberLabel()->isHidden());
}

TEST_F(BottomBar, TheButtonsReachTheGridAndTheFullImageToggleShowsTheSizeOnlyWhileOn)
{
    options.allowPickingOriginalPhoto = true;
    auto bar = make(1);
    ASSERT_NE(bar->originalPhotoButton(), nullptr);
    EXPECT_EQ(bar->originalPhotoLabel()->superview().get(), bar->originalPhotoButton().get()) << "the size sits inside the toggle";
    bar->previewButton()->sendActionsForControlEvents(tov::ControlEventTouchUpInside);
    bar->originalPhotoButton()->sendActionsForControlEvents(tov::ControlEventTouchUpInside);
    bar->doneButton()->sendActionsForControlEvents(tov::ControlEventTouchUpInside);
    // The hooks run during the send itself, so no main loop turn is needed before reading the
    // list.
    EXPECT_EQ(heard, (std::vector<std::string> { "preview", "full image", "done" }));

    // The tap above called its hook without flipping the toggle, which began off; flipping is left
    // to this call, which returns the new state.
    EXPECT_TRUE(bar->toggleOriginalPhoto());
    EXPECT_FALSE(bar->originalPhotoLabel()->isHidden());
    // The caller hands in the bare size and the bar adds the parentheses.
    bar->setOriginalPhotoSize("1.2 MB");
    EXPECT_EQ(bar->originalPhotoLabel()->text(), "(1.2 MB)");
    EXPECT_FALSE(bar->toggleOriginalPhoto());
    EXPECT_TRUE(bar->originalPhotoLabel()->isHidden());

    // Without the option there is no toggle to flip, and the hooks get none.
    options.allowPickingOriginalPhoto = false;
    auto plain = make(1);
    EXPECT_EQ(plain->originalPhotoButton(), nullptr);
    // Both calls must cope with the missing toggle: flipping reports off, and setting a size has
    // nowhere to go.
    EXPECT_FALSE(plain->toggleOriginalPhoto());
    plain->setOriginalPhotoSize("1 KB");
    const auto views = plain->pageViews(nullptr);
    EXPECT_EQ(views.originalPhotoButton, nullptr);
    EXPECT_EQ(views.doneButton, plain->doneButton());
    EXPECT_EQ(views.bottomToolBar, plain->view());
}

}
