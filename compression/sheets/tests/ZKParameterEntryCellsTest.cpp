// The sheets' entry rows on their own: what counts as a usable typed number, return
// moving from the width to the height, and the boxes following the light or dark style.

#include "SheetMakers.h"
#include "frame/base/ZKColorConstructors.h"

using namespace sheettest;

TEST(ZKParameterEntryCells, OnlyNonEmptyRunsOfDigitsAreUsable)
{
    // An absent second value sends the row to the one-field cell, while an empty string still
    // builds the two-field cell with nothing typed as the height.
    struct Case {
        std::string first;
        std::optional<std::string> second;
        bool valid;
    };
    // With two fields both must be usable, so "1280" with "" fails in either order. Digits are
    // judged as Unicode characters: the two Arabic-Indic digits pass, while a lone \xff byte,
    // which is not valid UTF-8, is refused.
    const std::vector<Case> cases = {
        { "1280", "720", true },
        { "1280", "", false },
        { "", "720", false },
        // Evenness is the user's business here.
        { "721", "1281", true },
        { "12a0", std::nullopt, false },
        { "1 280", std::nullopt, false },
        { "721", std::nullopt, true },
        { "", std::nullopt, false },
        { "\u0664\u0668", std::nullopt, true },
        { "\xff", std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + (c.second ? " / " + *c.second : ""));
        if (c.second) {
            auto cell = ZKCustomizeResolutionEmslTableViewCell::create();
            cell->widthTextField()->setText(c.first);
            cell->heightTextField()->setText(*c.second);
            EXPECT_EQ(cell->textFieldIsValid(), c.valid);
        } else {
            auto cell = ZKCustomizeEmslTableViewCell::create();
            cell->textField()->setText(c.first);
            EXPECT_EQ(cell->textFieldIsValid(), c.valid);
        }
    }
}

TEST_F(SheetTest, ReturnInTheWidthFieldMovesToTheHeightField)
{
    auto sheet = makeResolutionSheet();
    present(sheet);
    auto width = customizeField(*sheet);
    auto height = customizeField(*sheet, true);
    driver->tap(driver->tapPointOf(*width));
    // The newline stands for the return key: it must move the focus and stay out of the text,
    // which is still "720" below.
    driver->type("720\n");
    EXPECT_TRUE(height->isFirstResponder());
    EXPECT_EQ(width->text(), "720");
    EXPECT_EQ(sheet->customWidthVal(), "720");
    // Nothing taps the height field first, so these digits reach it only because return moved the
    // focus there.
    driver->type("1280");
    EXPECT_EQ(height->text(), "1280");
}

TEST_F(SheetTest, TheBoxesFollowTheLightOrDarkStyle)
{
    const tov::Color light = ZKColorConstructors::colorWithHexRGB("#F5F6FA");
    for (Kind kind : { Kind::FrameRate, Kind::Resolution }) {
        SCOPED_TRACE(kindName(kind));
        start(tov::Screen::phone());
        std::shared_ptr<ZKCompressVideoEmslParameter> parameter;
        auto sheet = makeSheet(kind, &parameter);
        present(sheet);
        auto cell = sheet->collectionView()->cellForRowAtIndexPath({ 0, *sheet->customizeRow() });
        // Reads the colours anew on each call, so the same cell can be checked after every style
        // change. A cell of neither type gives an empty list.
        auto boxes = [&] {
            std::vector<tov::Color> colors;
            if (auto one = std::dynamic_pointer_cast<ZKCustomizeEmslTableViewCell>(cell))
                colors = { one->textFieldView()->backgroundColor() };
            if (auto two = std::dynamic_pointer_cast<ZKCustomizeResolutionEmslTableViewCell>(cell))
                colors = { two->widthView()->backgroundColor(), two->heightView()->backgroundColor() };
            return colors;
        };
        // Stops the test on a wrong count: with an empty list the colour loops below would pass
        // without checking anything.
        ASSERT_EQ(boxes().size(), kind == Kind::Resolution ? 2u : 1u) << "the Customize row of the sheet's kind";
        for (const auto& color : boxes())
            EXPECT_EQ(color, light);
        // Changes a copy of the window's traits and sets it back whole, so only the style differs.
        tov::TraitCollection traits = driver->window().traitCollection();
        traits.style = tov::UserInterfaceStyle::Dark;
        driver->window().setTraitCollection(traits);
        for (const auto& color : boxes())
            EXPECT_EQ(color, tov::Color::darkGray());
        // Going back to light shows that the boxes follow each change, not just the first one.
        traits.style = tov::UserInterfaceStyle::Light;
        driver->window().setTraitCollection(traits);
        for (const auto& color : boxes())
            EXPECT_EQ(color, light);
    }
}
