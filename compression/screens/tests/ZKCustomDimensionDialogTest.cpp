// The custom-size dialog as both image screens open it: the checks of OK (whole
// numbers from 1 up to the first photo's sides), the coupling of the two fields by
// the first photo's ratio, the toggle, and Cancel.

#include "ImageScreenTestSupport.h"

using namespace imagetest;

namespace {

// One screen under test: how to open its dialog and read the size it holds.
struct ScreenUnderTest {
    // Used as the trace label, so a failed check inside the shared loops says whether the batch or
    // the single screen was being driven.
    std::string name;
    // Can be called repeatedly: it brings the same screen object back on the stack and taps its
    // customize button, so whatever the screen holds carries over from one opening to the next.
    std::function<std::shared_ptr<ZKCustomDimensionEmslDialog>()> openDialog;
    std::function<std::pair<int32_t, int32_t>()> customSize;
};

} // namespace

class DialogTest : public ImageScreenTest {
protected:
    // Builds both screens around one photo, so a test body can loop over them with the same
    // expectations. The lambdas capture shared pointers to the screens, which keeps them alive as
    // long as the returned list.
    std::vector<ScreenUnderTest> screensFor(const std::shared_ptr<ZKAssetEmslModel>& model)
    {
        auto batch = openBatch({ model });
        auto single = ZKSingleCompressImageViewController::create();
        single->setAssets({ model->asset });
        auto keepSingle = single;
        return {
            { "batch",
                [this, batch] {
                    // The screen may still be on the stack from an earlier call. Popping to the
                    // root first keeps the same controller from being pushed twice.
                    navigation->popToRootViewController(false);
                    navigation->pushViewController(batch, false);
                    driver->runUntilIdle();
                    driver->tap(*batch->customizeButton());
                    // The dialog is handed out after its opening animation has finished, so taps
                    // on its buttons land where they are finally laid out.
                    driver->runUntilAnimationsEnd(1);
                    return batch->customDimensionDialog();
                },
                [batch] { return std::make_pair(batch->customizeWidth(), batch->customizeHeight()); } },
            { "single",
                [this, keepSingle] {
                    navigation->popToRootViewController(false);
                    navigation->pushViewController(keepSingle, false);
                    driver->runUntilIdle();
                    driver->tap(*keepSingle->customizeButton());
                    driver->runUntilAnimationsEnd(1);
                    return keepSingle->customDimensionDialog();
                },
                [keepSingle] { return std::make_pair(keepSingle->customizeWidth(), keepSingle->customizeHeight()); } },
        };
    }
};

TEST_F(DialogTest, OKTakesOnlyWholeNumbersUpToTheFirstPhotosSides)
{
    auto model = photoModel("IMG_0001.jpg", 1200, 900);
    struct Case {
        std::string width;
        std::string height;
        bool accepted;
    };
    // For a 1200 x 900 photo, 1200 x 900 is the largest accepted size, and one more on either side
    // is refused. The twenty-digit width is above the signed 64-bit maximum of about 9.22e18, so
    // it has to be refused and not wrapped or cut. The leading accepted case stores 1200 x 900, so
    // the refusals after it are compared with a real size and not with 0 x 0.
    const Case cases[] = {
        { "1200", "900", true },
        { "1201", "900", false },
        { "1200", "901", false },
        { "12a", "100", false },
        { "-5", "100", false },
        { "1.5", "100", false },
        { "", "100", false },
        { "100", "", false },
        { "0", "100", false },
        { "12345678901234567890", "100", false },
        { "600", "450", true },
    };
    for (const auto& screen : screensFor(model)) {
        SCOPED_TRACE(screen.name);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.width + " x " + c.height);
            // Read before the dialog opens: after a refusal the screen must still hold the size of
            // the last accepted case.
            const auto before = screen.customSize();
            auto dialog = screen.openDialog();
            ASSERT_TRUE(dialog);
            // Both texts are set directly, without typeInto, so the pair reaches OK as listed.
            // Pairs off the photo's ratio, such as 1200 x 901, can be tested this way.
            dialog->widthTextField()->setText(c.width);
            dialog->heightTextField()->setText(c.height);
            // Button 1 is OK and button 0 is Cancel, here and in the other tests of the dialog.
            tapDialogButton(*dialog, 1);
            const auto texts = hudTexts();
            const bool invalidShown = std::count(texts.begin(), texts.end(), "Invalid input") == 1;
            if (c.accepted) {
                EXPECT_FALSE(invalidShown);
                EXPECT_EQ(dialog->alertView()->superview(), nullptr);
                // std::stoi is reached by accepted cases alone. It would throw on the empty text
                // and on the twenty-digit one.
                EXPECT_EQ(screen.customSize(), std::make_pair(std::stoi(c.width), std::stoi(c.height)));
                continue;
            }
            EXPECT_TRUE(invalidShown);
            // The dialog stays with the texts as typed; nothing changed.
            EXPECT_NE(dialog->alertView()->superview(), nullptr);
            EXPECT_EQ(dialog->widthTextField()->text(), c.width);
            EXPECT_EQ(screen.customSize(), before);
            // Waits half a second past the message's display time. A message still on screen would
            // also be counted in the next case, where an accepted size expects none.
            driver->advance(ZKCustomDimensionEmslDialog::kInvalidInputSeconds + 0.5);
            const auto later = hudTexts();
            EXPECT_EQ(std::count(later.begin(), later.end(), "Invalid input"), 0);
            // A refused dialog is still open, so Cancel closes it before the next case opens
            // another one.
            tapDialogButton(*dialog, 0);
            EXPECT_EQ(dialog->alertView()->superview(), nullptr);
        }
    }
}

TEST_F(DialogTest, TheFixedRatioCouplesTheFieldsByTheFirstPhotosShape)
{
    struct Case {
        int width;
        int height;
        bool fixed;
        bool typeWidth;
        std::string typed;
        std::string other;
    };
    // The height is width × photo height / photo width: 1000 × 3024 / 4032 = 750. The other way
    // round, a height of 300 gives 300 × 4032 / 3024 = 400. Results below 1 differ by direction: a
    // width of 1 gives 0.75 and leaves the height empty, while a height of 1 gives 0.75 and writes
    // "0" as the width.
    const Case cases[] = {
        { 4032, 3024, true, true, "1000", "750" },
        { 4032, 3024, true, true, "1", "" },
        { 4032, 3024, true, false, "300", "400" },
        { 3024, 4032, true, false, "1", "0" },
        { 3024, 4032, true, true, "3", "4" },
        // Toggled off: the other field keeps its text.
        { 4032, 3024, false, true, "1000", "keep" },
        // A photo with a zero side has no ratio: nothing is coupled.
        { 0, 3024, true, true, "1000", "keep" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " typed " + c.typed);
        // The dialog is made without a screen, so any photo shape can be given, even one with a
        // zero side. It starts with the ratio fixed, and "keep" in both fields shows whether the
        // untyped one was written to.
        auto dialog = ZKCustomDimensionEmslDialog::create({ c.width, c.height }, true, "keep", "keep");
        dialog->show();
        driver->runUntilAnimationsEnd(1);
        if (!c.fixed) {
            driver->tap(*dialog->radioButton());
            EXPECT_FALSE(dialog->fixAspectRatio());
        }
        auto typedField = c.typeWidth ? dialog->widthTextField() : dialog->heightTextField();
        auto otherField = c.typeWidth ? dialog->heightTextField() : dialog->widthTextField();
        // Coupling follows typing, so the text goes in through typeInto and not through setText as
        // in the OK test.
        typeInto(typedField, c.typed);
        EXPECT_EQ(otherField->text(), c.other);
        tapDialogButton(*dialog, 0);
    }
}

TEST_F(DialogTest, CancelAndTheToggleChangeNothingOnTheScreen)
{
    auto model = photoModel("IMG_0002.jpg", 1200, 900);
    for (const auto& screen : screensFor(model)) {
        SCOPED_TRACE(screen.name);
        auto dialog = screen.openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->fixAspectRatio());
        // Typing 1000 also fills in 750, and 1000 x 750 fits inside 1200 x 900. OK would accept
        // this pair, so the size staying at 0 x 0 is due to Cancel.
        typeInto(dialog->widthTextField(), "1000");
        tapDialogButton(*dialog, 0);
        EXPECT_EQ(screen.customSize(), std::make_pair(0, 0));
        // The toggle's state lasts as long as the screen.
        dialog = screen.openDialog();
        // The toggle is followed by Cancel, which drops the typed size but not the toggle's state.
        driver->tap(*dialog->radioButton());
        tapDialogButton(*dialog, 0);
        dialog = screen.openDialog();
        EXPECT_FALSE(dialog->fixAspectRatio());
        typeInto(dialog->widthTextField(), "1000");
        // With the ratio still fixed the height would become 1000 × 900 / 1200 = 750, so any other
        // text shows that the coupling is off.
        EXPECT_NE(dialog->heightTextField()->text(), "750");
        EXPECT_EQ(screen.customSize(), std::make_pair(0, 0));
        tapDialogButton(*dialog, 0);
    }
}
