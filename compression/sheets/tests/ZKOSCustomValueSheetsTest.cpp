// The frame-rate, bit-rate and resolution sheets: their rows, the checks of a typed
// value and what OK writes, marking the Customize row while typing, the Original row,
// a Customize row scrolled out of sight, and the lifts out of the keyboard's way.

#include "SheetMakers.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/WindowScene.h"
#include "settings/shared/ZKOSEncodingTypeInfoEmslViewController.h"

#include <set>

using namespace sheettest;

namespace {

// Larger than the greatest signed 64-bit value, 9223372036854775807. Such a number must be refused
// as out of range, neither wrapping round into the range nor counting as malformed.
const std::string kTwentyDigits = "12345678901234567890";

}

TEST_F(SheetTest, TheFrameRateSheetListsCustomizeThenTheRatesWithTheRecommendation)
{
    auto sheet = makeFrameRateSheet();
    present(sheet);
    // The Customize row and the five rates below it.
    ASSERT_EQ(sheet->collectionView()->numberOfRowsInSection(0), 6);
    // One Customize row of 80 and five plain rows of 44: 80 + 220 = 300.
    EXPECT_DOUBLE_EQ(sheet->collectionViewHeight(), 300);
    EXPECT_DOUBLE_EQ(sheet->collectionView()->rectForRowAtIndexPath({ 0, 0 }).height(), 80);
    auto customize = std::dynamic_pointer_cast<ZKCustomizeEmslTableViewCell>(row(*sheet, 0));
    ASSERT_TRUE(customize);
    EXPECT_EQ(customize->mTitleLabel()->text(), "Customize");
    EXPECT_EQ(customize->mDetailLabel()->text(), "fps");
    EXPECT_EQ(customize->textField()->placeholder(), "1~120");
    const std::vector<std::string> rates = { "24", "25", "30", "50", "60" };
    for (size_t k = 0; k < rates.size(); ++k) {
        SCOPED_TRACE(rates[k]);
        // Row 0 is Customize, so rate k is found in row k + 1.
        auto cell = std::dynamic_pointer_cast<ZKBasicEmslTableViewCell>(row(*sheet, int64_t(k) + 1));
        ASSERT_TRUE(cell);
        EXPECT_DOUBLE_EQ(cell->frame().height(), 44);
        EXPECT_EQ(cell->mTitleLabel()->text(), rates[k]);
        EXPECT_EQ(cell->mDetailLabel()->text(), rates[k] == "25" ? "Recommend" : "");
    }
}

// The form of the text is checked before its value: an empty text or one with a character that is
// no digit gives "Invalid input", and only a text made of digits is measured against the range.
TEST_F(SheetTest, ATypedNumberIsCheckedInOrderAndWrittenAsTyped)
{
    struct Case {
        Kind kind;
        std::string typed;
        // Empty: accepted and written verbatim.
        std::string message;
    };
    // The ends of the range are tried from both sides: 0 and 121 are refused, 1 and 120 accepted.
    // Leading zeros count for nothing in the check but stay in what is written: "007" is checked
    // as 7 and "00300" as 300, which is within 128 to 25000.
    const std::vector<Case> cases = {
        { Kind::FrameRate, "", "Invalid input" },
        { Kind::FrameRate, "29.97", "Invalid input" },
        { Kind::FrameRate, "12a0", "Invalid input" },
        { Kind::FrameRate, "0", "Valid range: 1~120" },
        { Kind::FrameRate, "121", "Valid range: 1~120" },
        { Kind::FrameRate, kTwentyDigits, "Valid range: 1~120" },
        // Arabic-Indic digits are digits, but not a number the encoder can read.
        { Kind::FrameRate, "\u0664\u0668", "Valid range: 1~120" },
        { Kind::FrameRate, "1", "" },
        { Kind::FrameRate, "48", "" },
        { Kind::FrameRate, "120", "" },
        { Kind::FrameRate, "007", "" },
        { Kind::BitRate, "64", "Valid range: 128~25000" },
        { Kind::BitRate, kTwentyDigits, "Valid range: 128~25000" },
        { Kind::BitRate, "", "Invalid input" },
        { Kind::BitRate, "20000", "" },
        { Kind::BitRate, "00300", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + " \"" + c.typed + "\"");
        start(tov::Screen::phone());
        std::shared_ptr<ZKCompressVideoEmslParameter> parameter;
        auto sheet = makeSheet(c.kind, &parameter);
        // Kept to prove that a refused value leaves the earlier choice in place.
        const std::string selectedBefore = parameter->selectedOption;
        present(sheet);
        auto field = customizeField(*sheet);
        ASSERT_TRUE(field);
        // The tap puts the focus in the field and so marks the Customize row. OK acts on the
        // marked row, so without it the typed text would not be the one checked.
        driver->tap(driver->tapPointOf(*field));
        // Set in code, so that letters, points and foreign digits get into the field whatever the
        // keyboard offers.
        field->setText(c.typed);
        tapOK(*sheet);
        if (c.message.empty()) {
            EXPECT_EQ(hudMessage(*sheet), "");
            EXPECT_EQ(parameter->selectedOption, c.typed);
            // An accepted value goes into both options: the selected one is the choice, the custom
            // one fills the field when the sheet is opened again.
            EXPECT_EQ(parameter->customOption, c.typed);
            ASSERT_EQ(opener->reports.size(), 1u);
            EXPECT_EQ(opener->reports[0].action, -1);
            // An accepted value has closed the sheet, so the checks for a refused one do not
            // apply.
            continue;
        }
        EXPECT_EQ(hudMessage(*sheet), c.message);
        EXPECT_TRUE(opener->reports.empty());
        EXPECT_EQ(parameter->selectedOption, selectedBefore);
        EXPECT_EQ(parameter->customOption, "");
        // The message goes after 1.5 s; the sheet stays with the text as typed.
        driver->advance(1.4);
        EXPECT_EQ(hudMessage(*sheet), c.message);
        driver->advance(0.5);
        EXPECT_EQ(hudMessage(*sheet), "");
        EXPECT_TRUE(isPresented());
        EXPECT_EQ(field->text(), c.typed);
    }
}

TEST_F(SheetTest, ARefusedValuesMessageLeavesTheCustomizeRowInSight)
{
    // The message shows over the dimmed part above the panel, not over the row and
    // field the user has just typed into.
    for (const Kind kind : { Kind::FrameRate, Kind::BitRate, Kind::Resolution }) {
        SCOPED_TRACE(kindName(kind));
        start(tov::Screen::phone());
        std::shared_ptr<ZKCompressVideoEmslParameter> parameter;
        auto sheet = makeSheet(kind, &parameter);
        present(sheet);
        driver->tap(driver->tapPointOf(*customizeField(*sheet)));
        // An empty text is refused by each of the three kinds with the same message, so one check
        // serves them.
        customizeField(*sheet)->setText("");
        tapOK(*sheet);
        auto hud = tov::ProgressHUD::HUDForView(*sheet->view());
        ASSERT_TRUE(hud);
        ASSERT_EQ(hud->detailsLabel()->text(), "Invalid input");
        // Lays the message out at once. Its box would otherwise be measured before it has its size
        // and place.
        hud->layoutIfNeeded();
        // Converting to a null view gives window coordinates. The message, the row and the panel
        // lie in different views and can be compared only in a common system.
        const tov::Rect message = hud->bezelView()->convertRectToView(hud->bezelView()->bounds(), nullptr);
        // The Customize row is row 0 in the frame-rate sheet but row 1 in the other two, below
        // Original, so the sheet is asked for it.
        auto cell = sheet->collectionView()->cellForRowAtIndexPath({ 0, sheet->customizeRow().value() });
        ASSERT_TRUE(cell);
        const tov::Rect customize = cell->convertRectToView(cell->bounds(), nullptr);
        EXPECT_FALSE(message.intersects(customize)) << "the message covers the Customize row";
        const auto& panel = *sheet->mainStackView();
        // Stricter than missing the row: the lower edge of the message may touch the top of the
        // panel but not go below it.
        EXPECT_LE(message.maxY(), panel.convertRectToView(panel.bounds(), nullptr).minY()) << "the message lies on the panel";
        EXPECT_GE(message.minY(), driver->window().safeAreaInsets().top) << "the message goes under the status bar";
    }
}

// The width is judged before the height and the first failure is the one shown, so the user sees
// one message at a time.
TEST_F(SheetTest, ATypedSizeIsCheckedWidthFirstAndWrittenAsTyped)
{
    struct Case {
        std::string width;
        std::string height;
        std::string message;
        std::string written;
    };
    // In the first case both numbers are out of range and only the width is named. An empty field
    // on either side makes the whole size invalid. Odd numbers pass as typed, with no rounding to
    // even ones, and "0720" keeps its zero.
    const std::vector<Case> cases = {
        { "4097", "100000", "Width: 2~4096", "" },
        { "1280", "1", "Height: 2~4096", "" },
        { "", "1280", "Invalid input", "" },
        { "1280", "", "Invalid input", "" },
        { "721", "1281", "", "721*1281" },
        { "0720", "1280", "", "0720*1280" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width + " x " + c.height);
        start(tov::Screen::phone());
        std::shared_ptr<ZKCompressVideoResolutionEmslParameter> parameter;
        auto sheet = makeResolutionSheet({ 1920, 1080 }, &parameter);
        present(sheet);
        driver->tap(driver->tapPointOf(*customizeField(*sheet)));
        customizeField(*sheet)->setText(c.width);
        // The second argument picks the height field. Without it the width field is returned.
        customizeField(*sheet, true)->setText(c.height);
        tapOK(*sheet);
        EXPECT_EQ(hudMessage(*sheet), c.message);
        // For this source the sheet starts out with 720*1280 selected, so a refused size must
        // leave that value standing.
        EXPECT_EQ(parameter->selectedOption, c.written.empty() ? "720*1280" : c.written);
        EXPECT_EQ(parameter->customOption, c.written);
        EXPECT_EQ(opener->reports.size(), c.written.empty() ? 0u : 1u);
    }
}

TEST_F(SheetTest, TheResolutionSheetTakesTheTypedSizeFromTheCustomValue)
{
    struct Case {
        std::string custom;
        std::string width;
        std::string height;
    };
    // The text is split at the asterisks and the first and last parts are used: "1*2*3" gives 1
    // and 3, and the 2 is dropped. A text without an asterisk is no size, so both fields stay
    // empty.
    const std::vector<Case> cases = { { "720*1280", "720", "1280" }, { "1*2*3", "1", "3" }, { "720", "", "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.custom);
        start(tov::Screen::phone());
        auto parameter = ZKCompressVideoResolutionEmslParameter::create();
        parameter->loadCommonRecommandValuesWith({ 1920, 1080 });
        parameter->customOption = c.custom;
        auto sheet = ZKOSVideoResolutionActionEmslSheet::create();
        sheet->setResolutionParameter(parameter);
        present(sheet);
        EXPECT_EQ(customizeField(*sheet)->text(), c.width);
        EXPECT_EQ(customizeField(*sheet, true)->text(), c.height);
        EXPECT_EQ(customizeField(*sheet)->placeholder(), "2~4096");
        EXPECT_EQ(customizeField(*sheet, true)->placeholder(), "2~4096");
    }
}

TEST_F(SheetTest, RecommendMarksTheRecommendedSize)
{
    struct Case {
        tov::Size source;
        std::set<int64_t> recommendedRows;
    };
    // Rows: Original, Customize, then 2160*3840, 1440*2560, 1080*1920, 720*1280,
    // 540*960, 480*854, 360*640. A source of a preset size is recommended in both rows.
    const std::vector<Case> cases = { { { 480, 854 }, { 0, 7 } }, { { 1920, 1080 }, { 5 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source.width));
        start(tov::Screen::phone());
        auto sheet = makeResolutionSheet(c.source);
        present(sheet);
        auto original = std::dynamic_pointer_cast<ZKOriginalEmslTableViewCell>(row(*sheet, 0));
        ASSERT_TRUE(original);
        EXPECT_EQ(original->originalTitleLabel()->text(), "Original Resolution");
        EXPECT_EQ(original->mDetailLabel()->text(), c.recommendedRows.count(0) ? "Recommend" : "");
        // Starts below Original, checked above, and Customize, which is a different kind of cell.
        for (int64_t r = 2; r < sheet->collectionView()->numberOfRowsInSection(0); ++r) {
            // A table has cells only for rows in sight, so each row is scrolled in before it is
            // read. Without animation the cell is there at once.
            sheet->collectionView()->scrollToRowAtIndexPath({ 0, r }, tov::TableViewScrollPosition::None, false);
            auto option = std::dynamic_pointer_cast<ZKBasicEmslTableViewCell>(row(*sheet, r));
            ASSERT_TRUE(option);
            EXPECT_EQ(option->mDetailLabel()->text(), c.recommendedRows.count(r) ? "Recommend" : "") << option->mTitleLabel()->text();
        }
    }
}

TEST_F(SheetTest, TheAspectRatioButtonOpensMoreSettingsAndChangesNothing)
{
    std::shared_ptr<ZKCompressVideoResolutionEmslParameter> parameter;
    auto sheet = makeResolutionSheet({ 1920, 1080 }, &parameter);
    // Row 5 is 720*1280, the size the parameter already holds, so the mark and the value agree
    // before the button is tapped.
    sheet->setSelectedIndex(5);
    present(sheet);
    auto button = sheet->adjustAspectRatioButton();
    EXPECT_FALSE(driver->findVisible("Adjust Video Aspect Ratio").empty());
    EXPECT_DOUBLE_EQ(button->frame().height(), 40);
    // The button sits directly under the table, with no gap and no overlap.
    EXPECT_DOUBLE_EQ(button->frame().minY(), sheet->collectionView()->frame().maxY());
    driver->tap(*button);
    settle();
    // More Settings is presented by the resolution sheet itself, which therefore stays open
    // underneath.
    auto moreSettings = std::dynamic_pointer_cast<ZKOSEncodingTypeInfoEmslViewController>(sheet->presentedViewController());
    ASSERT_TRUE(moreSettings);
    EXPECT_EQ(moreSettings->className(), "ZKOSEncodingTypeInfoEmslViewController");
    EXPECT_EQ(moreSettings->modalPresentationStyle, tov::ModalPresentationStyle::Custom);
    EXPECT_FALSE(driver->findVisible("More Settings").empty());
    EXPECT_EQ(sheet->selectedIndex(), 5);
    EXPECT_EQ(parameter->selectedOption, "720*1280");
    // It closes itself; the resolution sheet is still there as it was.
    driver->tap(*moreSettings->leftButton());
    settle();
    // Only the upper sheet may go. The resolution sheet must still be up and must not have
    // reported anything.
    EXPECT_FALSE(sheet->presentedViewController());
    EXPECT_TRUE(isPresented());
    EXPECT_TRUE(opener->reports.empty());
}

// The share is the option divided by the original, cut to a whole percent and not rounded: 1500 of
// 2847 is 52.69 percent and shows as 52, and 2500 is 87.8 and shows as 87.
TEST_F(SheetTest, TheBitRateOptionsShowTheirShareOfTheOriginal)
{
    struct Case {
        std::string original;
        std::vector<std::string> titles;
    };
    // With an original of 0 there is nothing to divide by, so the options show their bare number,
    // without unit or share.
    const std::vector<Case> cases = {
        { "2847", { "2592 kbps (91%)", "1000 kbps (35%)", "1500 kbps (52%)", "2000 kbps (70%)", "2500 kbps (87%)", "3000 kbps (105%)", "4000 kbps (140%)", "6000 kbps (210%)" } },
        { "0", { "2592", "1000", "1500", "2000", "2500", "3000", "4000", "6000" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original);
        start(tov::Screen::phone());
        auto sheet = makeBitRateSheet(c.original);
        present(sheet);
        auto original = std::dynamic_pointer_cast<ZKOriginalEmslTableViewCell>(row(*sheet, 0));
        ASSERT_TRUE(original);
        // The Original row carries its 100% in both cases, also for "0", because no division is
        // needed for it.
        EXPECT_EQ(original->mTitleLabel()->text(), c.original + " kbps (100%)");
        EXPECT_EQ(original->originalTitleLabel()->text(), "Original Bitrate");
        EXPECT_EQ(original->mDetailLabel()->text(), "Source");
        for (size_t k = 0; k < c.titles.size(); ++k) {
            sheet->collectionView()->scrollToRowAtIndexPath({ 0, int64_t(k) + 2 }, tov::TableViewScrollPosition::None, false);
            // Options start at row 2, below Original and Customize. The recommended one comes
            // first among them, ahead of the presets.
            auto option = std::dynamic_pointer_cast<ZKBasicEmslTableViewCell>(row(*sheet, int64_t(k) + 2));
            ASSERT_TRUE(option);
            EXPECT_EQ(option->mTitleLabel()->text(), c.titles[k]);
            EXPECT_EQ(option->mDetailLabel()->text(), k == 0 ? "Recommend" : "");
        }
    }
}

TEST_F(SheetTest, ADisabledOriginalIsGreyAndIgnoresTaps)
{
    std::shared_ptr<ZKCompressVideoBitRateEmslParameter> parameter;
    // 30000 is above the 25000 that the Customize row accepts, and the parameter has its Original
    // value disabled. The next line makes sure of that before the row is tested.
    auto sheet = makeBitRateSheet("30000", &parameter);
    ASSERT_TRUE(parameter->disabledOriginalValue);
    present(sheet);
    auto original = std::dynamic_pointer_cast<ZKOriginalEmslTableViewCell>(row(*sheet, 0));
    ASSERT_TRUE(original);
    for (const auto& label : { original->originalTitleLabel(), original->mTitleLabel(), original->mDetailLabel() })
        EXPECT_EQ(label->textColor(), ZKOriginalEmslTableViewCell::disabledTextColor()) << label->text();
    // The tap must be swallowed: the mark stays on row 2, and OK then writes that row's 2592 and
    // not the original rate.
    tapRow(*sheet, 0);
    EXPECT_EQ(sheet->selectedIndex(), 2);
    EXPECT_TRUE(unmarked(*original->mImageView()));
    tapOK(*sheet);
    EXPECT_EQ(parameter->selectedOption, "2592");
}

TEST_F(SheetTest, TypingMarksTheCustomizeRowAndKeepsTheKeyboard)
{
    auto sheet = makeFrameRateSheet();
    present(sheet);
    // Held on to for the comparison below. If marking the row reloaded it, the table could put
    // another cell in its place, and the field would lose the focus and with it the keyboard.
    auto customize = row(*sheet, 0);
    auto field = customizeField(*sheet);
    driver->tap(driver->tapPointOf(*field));
    EXPECT_EQ(sheet->selectedIndex(), 0);
    EXPECT_EQ(row(*sheet, 0), customize);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(marked(*markOf(customize)));
    // Goes over the visible rows only, since the others have no cell whose mark could be read.
    for (const auto& path : sheet->collectionView()->indexPathsForVisibleRows()) {
        if (path.row != 0) {
            EXPECT_TRUE(unmarked(*markOf(row(*sheet, path.row)))) << "row " << path.row;
        }
    }
    // Typed through the keyboard and not set in code, which works only if the field has kept the
    // focus.
    driver->type("48");
    EXPECT_EQ(field->text(), "48");
}

TEST_F(SheetTest, AnOptionAfterACustomValueEmptiesItAndCancelWritesNothing)
{
    std::shared_ptr<ZKCompressVideoFrameRateEmslParameter> parameter;
    auto sheet = makeFrameRateSheet(&parameter);
    // 60 is also one of the listed rates. It appears in the field because the custom option holds
    // it, and the Customize row is marked because index 0 is set below.
    parameter->selectedOption = "60";
    parameter->customOption = "60";
    // Handed over again after the change, so that the sheet takes up the new values before it is
    // presented.
    sheet->setFrameRateParameter(parameter);
    sheet->setSelectedIndex(0);
    present(sheet);
    EXPECT_EQ(customizeField(*sheet)->text(), "60");
    // Row 3 is the rate 30. Choosing it must also empty the custom option, or the old 60 would
    // turn up in the field the next time.
    tapRow(*sheet, 3);
    tapOK(*sheet);
    EXPECT_EQ(parameter->selectedOption, "30");
    EXPECT_EQ(parameter->customOption, "");

    start(tov::Screen::phone());
    // The same parameter goes on into the second half, its custom option now empty, so whatever
    // Cancel wrote would show.
    parameter->selectedOption = "25";
    auto second = makeFrameRateSheet();
    second->setFrameRateParameter(parameter);
    present(second);
    driver->tap(driver->tapPointOf(*customizeField(*second)));
    driver->type("48");
    // Tapped while the field still has the focus: the end of typing that closing brings about must
    // not write the 48 either.
    driver->tap(*second->headerView()->cancelButton());
    settle();
    EXPECT_FALSE(isPresented());
    EXPECT_EQ(parameter->selectedOption, "25");
    EXPECT_EQ(parameter->customOption, "");
    EXPECT_TRUE(opener->reports.empty());
}

// Once the row has scrolled away there is no field to read. OK must work from the text the sheet
// kept when typing ended, with the same checks and messages as for a row in sight.
TEST_F(SheetTest, ACustomizeRowOutOfSightIsCheckedAndWrittenFromItsKeptText)
{
    struct Case {
        Kind kind;
        // One text for the rates, two for a resolution, the width first.
        std::vector<std::string> kept;
        std::string message;
        std::string written;
    };
    const std::vector<Case> cases = {
        { Kind::FrameRate, { "48" }, "", "48" },
        { Kind::FrameRate, { "" }, "Invalid input", "" },
        { Kind::BitRate, { "64" }, "Valid range: 128~25000", "" },
        { Kind::BitRate, { "3200" }, "", "3200" },
        { Kind::Resolution, { "722", "1282" }, "", "722*1282" },
        { Kind::Resolution, { "722", "" }, "Invalid input", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + " " + c.kept[0]);
        // A short window: the table shows 66 points and scrolls.
        start(tov::Screen::phone(), tov::Rect { 0, 0, 390, 320 });
        std::shared_ptr<ZKCompressVideoEmslParameter> parameter;
        auto sheet = makeSheet(c.kind, &parameter);
        const std::string before = parameter->selectedOption;
        present(sheet);
        // The row must be in sight before its field can be asked for, and in the bit-rate and
        // resolution sheets it is not the first row.
        sheet->collectionView()->scrollToRowAtIndexPath({ 0, *sheet->customizeRow() }, tov::TableViewScrollPosition::Top, false);
        driver->runUntilIdle();
        // The keyboard may cover the row on so short a window: focus in code.
        for (size_t k = 0; k < c.kept.size(); ++k) {
            // The second text, if there is one, goes into the height field. Moving the focus there
            // ends typing in the width field.
            auto field = customizeField(*sheet, k == 1);
            ASSERT_TRUE(field);
            field->becomeFirstResponder();
            field->setText(c.kept[k]);
        }
        // Typing ends (the text is kept), then the row scrolls away.
        driver->window().firstResponder()->resignFirstResponder();
        settle();
        const int64_t last = sheet->collectionView()->numberOfRowsInSection(0) - 1;
        sheet->collectionView()->scrollToRowAtIndexPath({ 0, last }, tov::TableViewScrollPosition::Bottom, false);
        driver->runUntilIdle();
        // The premise of the test: with a cell still there, the value could be read from the field
        // and the kept text would not be tried.
        ASSERT_FALSE(sheet->collectionView()->cellForRowAtIndexPath({ 0, *sheet->customizeRow() }));
        // Scrolling must not move the mark. OK would otherwise write another row's option.
        ASSERT_EQ(sheet->selectedIndex(), *sheet->customizeRow());
        tapOK(*sheet);
        EXPECT_EQ(hudMessage(*sheet), c.message);
        EXPECT_EQ(parameter->selectedOption, c.written.empty() ? before : c.written);
        EXPECT_EQ(parameter->customOption, c.written);
    }
}

// The lift is a share of the keyboard's height that depends on the sheet and the orientation: two
// thirds for the frame rate either way, while the other two stay put in portrait and rise by half
// in landscape.
TEST_F(SheetTest, TheKeyboardLiftsTheSheetByTheSheetsShareOfItsHeight)
{
    struct Case {
        Kind kind;
        bool landscape;
        double share;
    };
    const std::vector<Case> cases = {
        { Kind::FrameRate, false, 2.0 / 3 },
        { Kind::FrameRate, true, 2.0 / 3 },
        { Kind::BitRate, false, 0 },
        { Kind::BitRate, true, 0.5 },
        { Kind::Resolution, false, 0 },
        { Kind::Resolution, true, 0.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + (c.landscape ? " landscape" : " portrait"));
        start(tov::Screen::phone());
        // Turned before the sheet is made and presented, so its layout is in landscape from the
        // beginning.
        if (c.landscape)
            driver->window().windowScene()->setInterfaceOrientation(tov::InterfaceOrientation::LandscapeLeft, false);
        std::shared_ptr<ZKCompressVideoEmslParameter> parameter;
        auto sheet = makeSheet(c.kind, &parameter);
        present(sheet);
        // In landscape the table is low and the Customize row may be out of sight, where it could
        // not be tapped.
        sheet->collectionView()->scrollToRowAtIndexPath({ 0, *sheet->customizeRow() }, tov::TableViewScrollPosition::Top, false);
        driver->runUntilIdle();
        driver->tap(driver->tapPointOf(*customizeField(*sheet)));
        settle();
        ASSERT_TRUE(tov::Keyboard::shared().isVisible());
        // Read from the keyboard itself, as its height differs between the orientations.
        const double keyboard = tov::Keyboard::shared().frame().height();
        // A negative ty moves the view up. The comparison leaves a small margin because two thirds
        // has no exact binary value.
        EXPECT_NEAR(sheet->view()->transform().ty, -keyboard * c.share, 1e-6);
        driver->window().firstResponder()->resignFirstResponder();
        settle();
        // The end of typing must bring the sheet all the way back, not just lower it.
        EXPECT_DOUBLE_EQ(sheet->view()->transform().ty, 0);
    }
}

TEST_F(SheetTest, OnATabletTypingLiftsTheSheetsAsTheirKindsSay)
{
    struct Case {
        Kind kind;
        bool landscape;
        // In points and counted upward, so the transform is expected to hold its negative. On the
        // tablet these are fixed distances and not shares of a keyboard's height.
        double lift;
    };
    // The frame-rate sheet rises by 300. The bit-rate sheet moves in landscape only, by 100, and
    // the resolution sheet there by 70.
    const std::vector<Case> cases = {
        { Kind::FrameRate, false, 300 },
        { Kind::BitRate, false, 0 },
        { Kind::BitRate, true, 100 },
        { Kind::Resolution, true, 70 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + (c.landscape ? " landscape" : " portrait"));
        start(tov::Screen::tablet());
        if (c.landscape)
            driver->window().windowScene()->setInterfaceOrientation(tov::InterfaceOrientation::LandscapeLeft, false);
        std::shared_ptr<ZKCompressVideoEmslParameter> parameter;
        auto sheet = makeSheet(c.kind, &parameter);
        present(sheet);
        auto field = customizeField(*sheet);
        ASSERT_TRUE(field);
        // The row's own calls, without the keyboard (whose lift would replace this one).
        field->delegate()->textFieldDidBeginEditing(*field);
        settle();
        EXPECT_DOUBLE_EQ(sheet->view()->transform().ty, -c.lift);
        // The end of editing has to undo the lift by itself, since no keyboard is there whose
        // hiding could do it.
        field->delegate()->textFieldDidEndEditing(*field);
        settle();
        EXPECT_DOUBLE_EQ(sheet->view()->transform().ty, 0);
    }
}
