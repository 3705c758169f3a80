// The sheet base as its openers use it (through the format and codec sheets, which
// keep its mechanics): table heights, the title, the ways to close without a choice,
// rotation, and the two list sheets' OK.

#include "SheetTestSupport.h"
#include "compression/engine/ZKCompressVideoFrameRateEmslParameter.h"
#include "compression/sheets/ZKBasicEmslTableViewCell.h"
#include "compression/sheets/ZKOSOutputFormatActionEmslSheet.h"
#include "compression/sheets/ZKOSVideoCodecSheetViewController.h"
#include "compression/sheets/ZKOSVideoFrameRateActionEmslSheet.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/WindowScene.h"

using namespace sheettest;

namespace {

// The order of the options gives the rows: 0 is mp4, 1 is mov, 2 is m4v. The selected text is
// stored as given and need not match the row a test opens the sheet on.
std::shared_ptr<ZKCompressVideoOutputFormatParameter> formats(const std::string& selected)
{
    auto parameter = ZKCompressVideoOutputFormatParameter::create();
    parameter->supportOptions = { "mp4", "mov", "m4v" };
    parameter->selectedOption = selected;
    return parameter;
}

// Row 0 is Customize and the rates 24, 25 and 30 follow, so index 3 marks the same "30" the
// parameter was loaded with. The rows add up to 80 + 5 * 44 = 300 points.
std::shared_ptr<ZKOSVideoFrameRateActionEmslSheet> frameRateSheet()
{
    auto parameter = ZKCompressVideoFrameRateEmslParameter::create();
    parameter->loadCommonRecommandValuesWith("30");
    auto sheet = ZKOSVideoFrameRateActionEmslSheet::create();
    sheet->setSelectedIndex(3);
    sheet->setFrameRateParameter(parameter);
    return sheet;
}

}

TEST_F(SheetTest, TheTableIsAsTallAsItsRowsWithinTheRoomLeftAboveIt)
{
    struct Case {
        const char* name;
        double windowHeight;
        // A factory and not a finished sheet, because the sheet must be made after start() has set
        // up the window of its case.
        std::function<std::shared_ptr<ZKOSBaseActionEmslSheet>()> make;
        double expected;
    };
    // Plain rows are 44 points high: two codecs make 88 and three formats 132. In an 844 point
    // window the limit is 844 - 250 = 594, so these tables and the 300 point frame-rate table are
    // shown whole.
    const std::vector<Case> cases = {
        { "codec", 844, [] { return ZKOSVideoCodecSheetViewController::create(); }, 88 },
        { "three formats", 844, [] {
             auto sheet = ZKOSOutputFormatActionEmslSheet::create();
             sheet->setFormatParameter(formats("mp4"));
             return std::static_pointer_cast<ZKOSBaseActionEmslSheet>(sheet); },
            132 },
        { "frame rate", 844, [] { return frameRateSheet(); }, 300 },
        // 300 - 50 - 200 is below one and a half rows, which the table may still take.
        { "frame rate on a short view", 300, [] { return frameRateSheet(); }, 66 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(tov::Screen::phone(), tov::Rect { 0, 0, 390, c.windowHeight });
        auto sheet = c.make();
        present(sheet);
        EXPECT_DOUBLE_EQ(sheet->collectionView()->frame().height(), c.expected);
        // The 250 points are the 50 and 200 that are kept free of the table. The lower bound of 66
        // is one and a half rows of 44, which takes over once the window is lower than 316 points.
        EXPECT_DOUBLE_EQ(sheet->maxCollectionViewHeight(), std::max(c.windowHeight - 250, 66.0));
        // A table cut short scrolls to its last row.
        EXPECT_EQ(sheet->collectionView()->contentSize().height > c.expected, c.expected < sheet->collectionViewHeight());
    }
}

TEST_F(SheetTest, ATitleSetBeforeLoadingIsInTheHeaderFromTheFirstFrame)
{
    auto sheet = ZKOSVideoCodecSheetViewController::create();
    sheet->setTitleText("Codecs");
    // Setting the title must not load the view. The text has to be kept until the header exists.
    EXPECT_FALSE(sheet->isViewLoaded());
    sheet->setDelegate(opener);
    // Presented step by step here, without settling, so that the entry can be looked at while it
    // is still moving.
    auto navigation = tov::NavigationController::create(sheet);
    navigation->modalPresentationStyle = tov::ModalPresentationStyle::Custom;
    opener->presentViewController(navigation, true);
    // The first frames of the entry: the panel is still on its way up.
    driver->runUntil([&] { return !sheet->mainStackView()->isHidden(); }, 1);
    driver->advance(1.0 / 60);
    // The presentation frame is where the panel is drawn at this moment and the frame is where it
    // will rest. Their difference proves that the title is checked during the entry.
    EXPECT_NE(sheet->mainStackView()->presentationFrame(), sheet->mainStackView()->frame());
    EXPECT_EQ(sheet->headerView()->title()->text(), "Codecs");
    EXPECT_FALSE(driver->findVisible("Codecs").empty());
    settle();
    EXPECT_EQ(sheet->mainStackView()->presentationFrame(), sheet->mainStackView()->frame());
}

TEST_F(SheetTest, CancelTheDimAndALongDragCloseWithoutAWordShortAndUpwardDragsDoNot)
{
    // The first three ways must close the sheet and the last two must leave it open. None of the
    // five may report to the opener or write to the parameter.
    enum class Way { Cancel,
        DimTap,
        HalfDrag,
        ShortDrag,
        UpwardDrag };
    struct Case {
        const char* name;
        Way way;
        bool closes;
    };
    const std::vector<Case> cases = {
        { "Cancel", Way::Cancel, true },
        { "tap on the dim", Way::DimTap, true },
        { "drag by half the panel", Way::HalfDrag, true },
        { "drag by less than half", Way::ShortDrag, false },
        { "drag upward", Way::UpwardDrag, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(tov::Screen::phone());
        auto parameter = formats("mov");
        auto sheet = ZKOSOutputFormatActionEmslSheet::create();
        sheet->setSelectedIndex(1);
        sheet->setFormatParameter(parameter);
        present(sheet);
        // The mark moves from mov to m4v first. Without this tap the parameter would read "mov" at
        // the end even if closing did write the marked row.
        tapRow(*sheet, 2);
        // Taken before the gesture: the points to touch are computed from it, and a panel that
        // stays must come back to exactly this frame.
        const tov::Rect panel = sheet->mainStackView()->frame();
        const tov::Point title = driver->centerOf(*sheet->headerView()->title());
        switch (c.way) {
        case Way::Cancel:
            driver->tap(*sheet->headerView()->cancelButton());
            break;
        case Way::DimTap:
            // Halfway between the top edge and the top of the panel, which is on the dim and clear
            // of the panel.
            driver->tap({ 195, panel.minY() / 2 });
            break;
        case Way::HalfDrag:
            // Two points beyond half the panel's height, just enough to close.
            driver->drag(title, { title.x, title.y + panel.height() / 2 + 2 });
            break;
        case Way::ShortDrag:
            // Thirty points short of half, so the panel has to spring back.
            driver->drag(title, { title.x, title.y + panel.height() / 2 - 30 });
            break;
        case Way::UpwardDrag: {
            // The touch is driven by hand here because the transform must be read while the finger
            // is still down. After the release a panel that had followed could already be back in
            // place.
            auto touch = driver->touchDown(title);
            driver->touchMove({ { touch, { title.x, title.y - 120 } } });
            driver->advance(0.6);
            // Upward, the panel does not follow the finger.
            EXPECT_EQ(sheet->mainStackView()->transform(), tov::AffineTransform::identity());
            driver->touchUp({ touch });
            break;
        }
        }
        settle();
        EXPECT_EQ(isPresented(), !c.closes);
        EXPECT_TRUE(opener->reports.empty());
        EXPECT_EQ(parameter->selectedOption, "mov");
        // A panel that stays must also be back at rest, with no leftover offset from the drag.
        if (!c.closes) {
            EXPECT_EQ(sheet->mainStackView()->transform(), tov::AffineTransform::identity());
            EXPECT_EQ(sheet->mainStackView()->frame(), panel);
        }
    }
}

TEST_F(SheetTest, ARotationResizesTheTableAndKeepsTheHeaderCornersRounded)
{
    auto sheet = frameRateSheet();
    present(sheet);
    EXPECT_DOUBLE_EQ(sheet->collectionView()->frame().height(), 300);
    // The rotation happens while the sheet is up, so heights worked out for portrait have to be
    // worked out again.
    driver->window().windowScene()->setInterfaceOrientation(tov::InterfaceOrientation::LandscapeLeft, true);
    settle();
    const tov::Rect bounds = sheet->view()->bounds();
    // Makes sure the view really is in landscape. Without it the checks below could pass on the
    // old portrait layout.
    ASSERT_GT(bounds.width(), bounds.height());
    EXPECT_DOUBLE_EQ(sheet->maxCollectionViewHeight(), std::max(bounds.height() - 250, 66.0));
    // 300 is the height of the rows. The table takes that or the new limit, whichever is smaller.
    EXPECT_DOUBLE_EQ(sheet->collectionView()->frame().height(), std::min(300.0, sheet->maxCollectionViewHeight()));
    // The header's corners are rounded by a mask layer, and a shape layer's path does not stretch
    // with its view. A path kept from portrait would cut off part of the wider header, so both the
    // frame and the path are compared with the new size.
    auto mask = std::dynamic_pointer_cast<tov::ShapeLayer>(sheet->headerView()->layer()->mask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->frame(), sheet->headerView()->bounds());
    EXPECT_DOUBLE_EQ(mask->path().bounds().width(), bounds.width());
}

TEST_F(SheetTest, TheFormatSheetWritesTheMarkedOptionAndReportsMinusOne)
{
    struct Case {
        const char* name;
        bool withParameter;
        int64_t openedOn;
        std::optional<int64_t> tap;
        // What the parameter must hold after OK. "untouched" stands for no write at all, and the
        // value is not looked at in the case without a parameter.
        std::string written;
    };
    const std::vector<Case> cases = {
        { "tap m4v", true, 1, 2, "m4v" },
        { "no tap writes the same option back", true, 1, std::nullopt, "mov" },
        { "an index past the list writes nothing", true, 5, std::nullopt, "untouched" },
        { "a negative index writes nothing", true, -1, std::nullopt, "untouched" },
        { "no parameter", false, 0, std::nullopt, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(tov::Screen::phone());
        auto parameter = formats("mov");
        auto sheet = ZKOSOutputFormatActionEmslSheet::create();
        sheet->setSelectedIndex(c.openedOn);
        if (c.withParameter)
            sheet->setFormatParameter(parameter);
        present(sheet);
        // Without a parameter the table is empty, and OK must still report and close.
        EXPECT_EQ(sheet->collectionView()->numberOfRowsInSection(0), c.withParameter ? 3 : 0);
        // The marks are checked only where the sheet opens on an existing row. Indexes 5 and -1
        // have no row to mark.
        if (c.withParameter && c.openedOn == 1) {
            for (int64_t r = 0; r < 3; ++r) {
                auto cell = std::dynamic_pointer_cast<ZKBasicEmslTableViewCell>(row(*sheet, r));
                ASSERT_TRUE(cell);
                EXPECT_EQ(marked(*cell->mImageView()), r == 1) << "row " << r;
                // Asked separately from marked(), so that a row showing neither picture fails too.
                EXPECT_EQ(unmarked(*cell->mImageView()), r != 1) << "row " << r;
            }
        }
        // Put in before OK and not one of the options. Any write by the sheet would replace it,
        // whereas a stray write of "mov" over "mov" would go unnoticed.
        if (c.written == "untouched")
            parameter->selectedOption = "untouched";
        if (c.tap)
            tapRow(*sheet, *c.tap);
        tapOK(*sheet);
        ASSERT_EQ(opener->reports.size(), 1u);
        // The report is -1 whichever row is marked. The choice itself travels in the parameter,
        // which the opener shares with the sheet.
        EXPECT_EQ(opener->reports[0].action, -1);
        // The opener hears while the panel slides out, not after it has gone.
        EXPECT_TRUE(opener->reports[0].whileClosing);
        if (c.withParameter) {
            EXPECT_EQ(parameter->selectedOption, c.written);
        }
        settle();
        EXPECT_FALSE(isPresented());
    }
}

TEST_F(SheetTest, TheCodecSheetReportsTheMarkedRowAndWritesNothing)
{
    struct Case {
        const char* name;
        std::optional<int64_t> tap;
        int64_t reported;
    };
    // The sheet opens on row 1, so OK without a tap reports 1, and a tap on row 0 moves the mark
    // and the report to 0.
    const std::vector<Case> cases = { { "tap H.264", 0, 0 }, { "no tap", std::nullopt, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(tov::Screen::phone());
        auto sheet = ZKOSVideoCodecSheetViewController::create();
        sheet->setSelectedIndex(1);
        present(sheet);
        auto hevc = std::dynamic_pointer_cast<ZKBasicEmslTableViewCell>(row(*sheet, 1));
        ASSERT_TRUE(hevc);
        EXPECT_EQ(hevc->mTitleLabel()->text(), "H.265(HEVC)");
        EXPECT_TRUE(marked(*hevc->mImageView()));
        if (c.tap)
            tapRow(*sheet, *c.tap);
        tapOK(*sheet);
        ASSERT_EQ(opener->reports.size(), 1u);
        // No parameter is handed to this sheet, so the row in the report is what carries the
        // choice.
        EXPECT_EQ(opener->reports[0].action, c.reported);
        // The class name lets one opener tell which of its sheets is reporting.
        EXPECT_EQ(opener->reports[0].sheetClass, "ZKOSVideoCodecSheetViewController");
    }
}
