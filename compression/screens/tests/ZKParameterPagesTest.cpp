// The compress screen's two parameter pages and their rows: the normal page (size
// presets, quality, trim) and the advanced page (the sheets, the HEVC rule, mute),
// driven through the UI test driver on a phone-sized window.

#include "PageTestSupport.h"
#include "compression/screens/ZKEasyBitrateTableViewCell.h"
#include "compression/screens/ZKEasyParameterEsrtViewController.h"
#include "compression/screens/ZKEasyVideoSizeTableViewCell.h"
#include "compression/screens/ZKExpertParameterEsrtViewController.h"
#include "compression/sheets/ZKOSOutputFormatActionEmslSheet.h"
#include "compression/sheets/ZKOSVideoBitRateActionEmslSheet.h"
#include "compression/sheets/ZKOSVideoCodecSheetViewController.h"
#include "compression/sheets/ZKOSVideoFrameRateActionEmslSheet.h"
#include "compression/sheets/ZKOSVideoResolutionActionEmslSheet.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/screen/ZKTrimRangeScreen.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/Asset.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SystemColor.h"

#include <atomic>
#include <filesystem>

using namespace pagetest;
using Page = ZKParameterEsrtPageViewController;

namespace {

// Stands in for the trim screen where the page reads a finished range: it returns two fixed times,
// so a test can report any range without playing or dragging anything.
class FakeTrimScreen : public ZKTrimRangeScreen {
public:
    FakeTrimScreen(double start, double stop)
        : m_start(start)
        , m_stop(stop)
    {
    }
    double startTime() const override { return m_start; }
    double stopTime() const override { return m_stop; }

private:
    double m_start;
    double m_stop;
};

// Reads the right-hand text of a row in section 0. The "<no row>" result keeps a missing cell or
// label apart from a row whose text is empty.
std::string detailOf(tov::TableView& table, int64_t row)
{
    auto cell = table.cellForRowAtIndexPath({ 0, row });
    return cell && cell->detailTextLabel() ? cell->detailTextLabel()->text() : "<no row>";
}

}

TEST(ZKParameterEsrtPageViewController, OneRuleTurnsTheTrimScreensRangeIntoTheTrim)
{
    struct Case {
        const char* name;
        double start;
        double stop;
        double duration;
        Page::Trim expected;
    };
    // As a float, 0.1 becomes about 0.1000000015, slightly more than the double 0.1. The last case
    // needs exactly this value to work out the remaining length.
    const float pointOne = 0.1f;
    // An empty Trim is the result for a range that was not moved and for one that is not usable,
    // so a bad range acts like no trim. A stop of 20.05 on a 20 s video is pulled back to 20,
    // giving 20 - 5 = 15, while 20.2 is dropped: the tolerance lies between those two overshoots.
    const Case cases[] = {
        { "range never moved", 0, 0, 60, {} },
        { "inside the video", 2.5, 12.5, 60, { 2.5f, 10 } },
        { "stop past the end", 10, 25, 20, {} },
        { "stop a frame past the end counts as the end", 5, 20.05, 20, { 5.0f, 15 } },
        { "stop just beyond the tolerance", 5, 20.2, 20, {} },
        { "start after stop", 8, 4, 20, {} },
        { "negative start", -1, 4, 20, {} },
        { "NaN", std::nan(""), 4, 20, {} },
        // The start kept in single precision lies past 0.1, so the length is cut to end
        // at the duration.
        { "begin plus length past the duration", 0.1, 20, 20, { pointOne, 20 - double(pointOne) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto trim = Page::trimForRange(c.start, c.stop, c.duration);
        EXPECT_EQ(trim.begin, c.expected.begin);
        EXPECT_DOUBLE_EQ(trim.length, c.expected.length);
        // The trim may not reach past the video, even by a rounding error. With begin kept as
        // 0.1f, a length of 19.9 would end at about 20.0000000015, so the length has to be worked
        // out from the rounded begin.
        EXPECT_LE(double(trim.begin) + trim.length, c.duration);
    }
}

TEST_F(PageTest, TheNormalPageShowsSizeQualityAndTheTrimRowOfASingleVideo)
{
    auto model = handModel(95.4);
    auto factory = loadedFactory(model);
    // Starts in the other mode, so the 0 checked below must have been written by the page when it
    // was shown.
    factory->convertMode = 1;
    auto page = makePage<ZKEasyParameterEsrtViewController>(factory, { model });
    show(page);

    EXPECT_EQ(factory->convertMode, 0);
    // Showing the page already asks for one refresh. The later counts of 2 and 3 build on this
    // one, adding one for the quality tap and one for the size tap.
    EXPECT_EQ(recorder->easyRefreshes, 1);
    auto& table = *page->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 3);
    EXPECT_EQ(page->parameterSectionItems()[2], "Trim video(Optional)");
    const double heights[] = { 110, 50, 44 };
    for (int64_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({ 0, row }).height(), heights[row]);
    }
    // 95.4 s is 1 minute and 35.4 seconds, and the fraction is dropped.
    EXPECT_EQ(detailOf(table, 2), "1:35");
    // Once a trim length is set, the row shows it in place of the full duration. 12.7 becomes 0:12
    // and not 0:13, so the text is cut and not rounded. The model is changed directly, so the
    // table has to be reloaded to show it.
    model->trimDuration = 12.7;
    page->reloadTableViewData();
    EXPECT_EQ(detailOf(table, 2), "0:12");

    // Quality: starts at "50%"; "15%" writes index 5 and asks for a refresh.
    auto quality = std::dynamic_pointer_cast<ZKEasyBitrateTableViewCell>(table.cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(quality);
    auto& segments = *quality->segmentedControl();
    EXPECT_EQ(segments.titleForSegmentAtIndex(segments.selectedSegmentIndex()), "50%");
    // The segment is found by its rectangle, and its centre is converted to window coordinates
    // because the driver taps at a point there. This holds whatever the row's position in the
    // table.
    const tov::Rect last = segments.rectForSegmentAtIndex(5);
    driver->tap(segments.convertPointToView({ last.midX(), last.midY() }, nullptr));
    driver->runUntilIdle();
    EXPECT_EQ(factory->selectedCompressBitRateIndex, 5);
    EXPECT_EQ(recorder->easyRefreshes, 2);

    // A size tap goes through the page to the compress screen.
    auto sizes = std::dynamic_pointer_cast<ZKEasyVideoSizeTableViewCell>(table.cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(sizes);
    // The row writes the preset into the factory and tells its delegate, the page, which passes
    // the refresh on to the compress screen.
    driver->tap(*sizes->resolutionButtons()[2]);
    driver->runUntilIdle();
    EXPECT_EQ(factory->easyCompressResolutionType, 2);
    EXPECT_EQ(recorder->easyRefreshes, 3);

    // Two videos: no trim row.
    page->setVideoAssetModels({ model, handModel() });
    page->reloadTableViewData();
    // A trim range belongs to one video, so with two models the row goes away and size and quality
    // remain.
    EXPECT_EQ(table.numberOfRowsInSection(0), 2);
}

TEST_F(PageTest, TheSizeRowHighlightsTheFactorysPresetAndWritesTheTappedOne)
{
    auto factory = ZKCompressVideoEmslFactory::create();
    auto host = tov::ViewController::create();
    show(host);
    // The row is used without a table or page, so its frame is set by hand. The width of 375 is
    // what the layout numbers further down are worked out from.
    auto row = ZKEasyVideoSizeTableViewCell::create();
    row->setFrame({ 0, 100, 375, ZKEasyVideoSizeTableViewCell::cellHeight() });
    host->view()->addSubview(row);
    // Counts the calls, so the test can tell a repeated tap that is reported from one that is
    // swallowed.
    struct Told : ZKEasyVideoSizeTableViewCellDelegate {
        void easyVideoSizeTableViewCellResolutionValueChanged() override { ++count; }
        int count { 0 };
    };
    auto told = std::make_shared<Told>();
    row->setDelegate(told);
    row->setFactory(factory);
    driver->runUntilIdle();

    const tov::Color blue = ZKColorConstructors::colorWithHexRGB("#2C83FF");
    const tov::Color grey = ZKColorConstructors::colorWithHexRGB("#9DA3AD");
    // Goes through all buttons and compares each tag with the preset, so a button that stays blue
    // after the selection has moved also fails.
    auto expectHighlighted = [&](int64_t preset) {
        for (const auto& button : row->resolutionButtons()) {
            SCOPED_TRACE(button->currentTitle());
            const bool on = button->tag == preset;
            EXPECT_EQ(button->backgroundColor(), on ? blue : row->defaultBackgroundColor());
            EXPECT_EQ(button->currentTitleColor(), on ? tov::Color::white() : grey);
        }
    };
    const auto& buttons = row->resolutionButtons();
    ASSERT_EQ(buttons.size(), 6u);
    EXPECT_EQ(buttons[3]->currentTitle(), "720P");
    // The factory was not given a video, so this is its starting preset: 3, the "720P" button.
    expectHighlighted(3);

    driver->tap(*buttons[2]);
    driver->runUntilIdle();
    expectHighlighted(2);
    EXPECT_EQ(factory->easyCompressResolutionType, 2);
    EXPECT_EQ(told->count, 1);
    // Tapping the selected button again does not clear the choice, but the delegate is still told,
    // so its count goes to 2.
    driver->tap(*buttons[2]);
    driver->runUntilIdle();
    EXPECT_EQ(factory->easyCompressResolutionType, 2);
    EXPECT_EQ(told->count, 2);

    // At 375 points: (375 - 164) / 3 = 70⅓ wide, 16 apart, two rows 44 apart.
    row->layoutIfNeeded();
    // The 164 points taken from the width are 116 before the first column, two gaps of 16 and 16
    // after the last. That leaves 211 for three buttons.
    const double width = 211.0 / 3;
    const double xs[] = { 116, 116 + width + 16, 116 + 2 * (width + 16) };
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(buttons[i]->frame().width(), width, 1e-9);
        EXPECT_NEAR(buttons[i]->frame().minX(), xs[i % 3], 1e-9);
        // The first row starts at 15 and the second at 15 + 44 = 59. With a height of 36 this
        // leaves 8 points between the rows.
        EXPECT_DOUBLE_EQ(buttons[i]->frame().minY(), i < 3 ? 15 : 59);
        EXPECT_DOUBLE_EQ(buttons[i]->frame().height(), 36);
    }
    // Plain numbers for the second and third column, so a slip in the formula for xs cannot pass
    // unnoticed by agreeing with itself. The third column ends at 288⅔ + 70⅓ = 359, which is 16
    // short of 375.
    EXPECT_NEAR(xs[1], 202 + 1.0 / 3, 1e-9);
    EXPECT_NEAR(xs[2], 288 + 2.0 / 3, 1e-9);

    // The appearance switches the unselected background without rebuilding the row.
    row->setUserInterfaceStyle(tov::UserInterfaceStyle::Dark);
    // Button 0 is unselected and follows the appearance, while button 2 is the selected one and
    // stays blue in dark mode.
    EXPECT_EQ(buttons[0]->backgroundColor(), tov::SystemColor::tertiarySystemBackground(tov::UserInterfaceStyle::Dark));
    EXPECT_EQ(buttons[2]->backgroundColor(), blue);
    row->setUserInterfaceStyle(tov::UserInterfaceStyle::Light);
    EXPECT_EQ(buttons[0]->backgroundColor(), tov::SystemColor::secondarySystemBackground(tov::UserInterfaceStyle::Light));
    // The same button object is still in place, so a switch of appearance recolours buttons that
    // others may already hold.
    EXPECT_EQ(row->resolutionButtons()[0], buttons[0]);
    // A preset number outside the six buttons falls back to the 720P text.
    EXPECT_EQ(ZKEasyVideoSizeTableViewCell::displayStringForResolution(9), "720P");
}

TEST_F(PageTest, TheTrimRowOpensTheTrimScreenAndTakesItsRangeBack)
{
    // The trim screen needs a playable file, so a real one-second clip is imported here in place
    // of a model filled in by hand.
    tov::test::ClipSpec spec;
    spec.seconds = 1;
    auto model = importedModel("IMG_0042.mp4", spec);
    auto factory = loadedFactory(model);
    auto page = makePage<ZKEasyParameterEsrtViewController>(factory, { model });
    show(page);

    auto trimRow = page->tableView()->cellForRowAtIndexPath({ 0, 2 });
    ASSERT_TRUE(trimRow);
    driver->tap(*trimRow);
    // The page requests the video first and presents the screen when the answer arrives, so the
    // test waits for both the screen and its presentation before it lets the animation finish.
    ASSERT_TRUE(waitFor([&] { return lastTrimScreen && page->presentedViewController(); }));
    driver->runUntilAnimationsEnd(2);
    auto navigation = std::dynamic_pointer_cast<tov::NavigationController>(page->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->modalPresentationStyle, tov::ModalPresentationStyle::FullScreen);
    EXPECT_EQ(navigation->topViewController(), lastTrimScreen);
    const auto& request = lastTrimScreen->request;
    // The trim screen gets the path of a file that can be opened at this moment, not just a name.
    EXPECT_TRUE(std::filesystem::exists(request.currentURL)) << request.currentURL;
    EXPECT_EQ(request.nextType, 0);
    EXPECT_EQ(request.sourceFileName, "IMG_0042.mp4");
    EXPECT_EQ(request.videoAsset, model->asset);
    EXPECT_TRUE(request.isCompressTrim);
    // The request holds its delegate weakly, so it has to be locked before the comparison. It must
    // be the page itself, because the finished range is reported back through it.
    EXPECT_EQ(request.delegate.lock(), std::static_pointer_cast<ZKTrimVideoEserViewControllerDelegate>(page));
    page->dismissViewController(false);
    driver->runUntilIdle();
    // Coming back, the page appears again (and asks for a refresh then).
    const int refreshesBefore = recorder->easyRefreshes;

    // Done on a 60 s video with the range 2.5 s to 12.5 s: every model recomputed, the
    // row shows the new length, the compress screen is told.
    model->duration = 60;
    factory->convertMode = 0;
    // A 0 to 0 range means no trim, so this first call gives the size estimate of the whole 60 s
    // as a baseline. The temporary fake lives until the call returns.
    page->trimVideoViewControllerDoneButtonTouched(*std::make_unique<FakeTrimScreen>(0, 0));
    const uint64_t wholeEstimate = model->afterVideoFileSize;
    FakeTrimScreen range(2.5, 12.5);
    page->trimVideoViewControllerDoneButtonTouched(range);
    EXPECT_FLOAT_EQ(model->trimBeginTime, 2.5f);
    EXPECT_DOUBLE_EQ(model->trimDuration, 10);
    // Ten of sixty seconds is a sixth of the video. Asking for less than a fifth leaves some room
    // for parts of the estimate that do not shrink with the length.
    EXPECT_LT(model->afterVideoFileSize, wholeEstimate / 5);
    EXPECT_EQ(detailOf(*page->tableView(), 2), "0:10");
    // Two Done calls were made since the count was taken, one for the baseline and one for the
    // range, and each asks for one refresh.
    EXPECT_EQ(recorder->easyRefreshes, refreshesBefore + 2);
}

TEST_F(PageTest, WithoutAPlayableVideoTheTrimRowSaysFailed)
{
    auto model = importedModel("gone.mp4");
    auto page = makePage<ZKEasyParameterEsrtViewController>(loadedFactory(model), { model });
    // Replaces the page's video request with one that answers with no video. The answer comes from
    // a global queue, so the page has to handle a failure that arrives asynchronously and away
    // from the main thread.
    page->requestVideo = [](const tov::PhotoAsset&, const tov::VideoRequestOptions&, tov::ImageManager::VideoResultHandler handler) {
        tov::DispatchQueue::global()->async([handler] { handler(nullptr, {}); });
        return tov::ImageRequestID(7);
    };
    show(page);
    page->onShowTrimVideoViewController();
    std::shared_ptr<tov::ProgressHUD> hud;
    // The HUD found by the condition is kept in the variable, so the text check below looks at the
    // same object that ended the wait.
    ASSERT_TRUE(waitFor([&] { return (hud = tov::ProgressHUD::HUDForView(*window->rootViewController()->view())) != nullptr; }));
    EXPECT_EQ(hud->detailsLabel()->text(), "Failed");
    EXPECT_FALSE(page->presentedViewController());
    // The failure is found before a trim screen is built: none was presented and none was even
    // created.
    EXPECT_FALSE(lastTrimScreen);
}

TEST(ZKExpertParameterEsrtViewController, MarksTheRowOfTheSelectedOption)
{
    // This list has two rows ahead of the options, the original at 0 and the custom entry at 1. An
    // option's row is therefore its position plus 2, so 540*960 at position 2 is row 4.
    auto resolution = ZKCompressVideoResolutionEmslParameter::create();
    resolution->supportOptions = { "1080*1920", "720*1280", "540*960", "480*854" };
    resolution->originalOption = "1080*1920";
    resolution->isContainOriginalValue = true;
    resolution->isContainCustom = true;
    // No original row here, just the custom entry at 0, so an option's row is its position plus 1
    // and "30" at position 2 is row 3.
    auto frameRate = ZKCompressVideoFrameRateEmslParameter::create();
    frameRate->supportOptions = { "24", "25", "30", "50", "60" };
    frameRate->originalOption = "25";
    frameRate->isContainCustom = true;

    struct Case {
        const char* name;
        // Not owned: the pointers refer to the two parameters above, which stay alive for the
        // whole loop.
        ZKCompressVideoEmslParameter* parameter;
        std::string selected;
        std::string custom;
        int64_t expected;
    };
    // The custom value is compared before the original, so a custom value equal to the original
    // marks row 1 and not row 0. An empty custom value matches nothing, and a selection found
    // nowhere gives -1, meaning that no row is marked.
    const Case cases[] = {
        { "resolution: third option", resolution.get(), "540*960", "", 4 },
        { "resolution: the original", resolution.get(), "1080*1920", "", 0 },
        { "resolution: the custom value", resolution.get(), "500*500", "500*500", 1 },
        { "resolution: a custom value equal to the original", resolution.get(), "1080*1920", "1080*1920", 1 },
        { "resolution: no such option", resolution.get(), "2*2", "", -1 },
        { "frame rate: 30 at position 2", frameRate.get(), "30", "", 3 },
        { "frame rate: the custom value", frameRate.get(), "48", "48", 0 },
        { "frame rate: the source value is not offered", frameRate.get(), "29", "", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are written for each case, because the cases share two parameter objects and
        // would otherwise see the custom value of the one before.
        c.parameter->selectedOption = c.selected;
        c.parameter->customOption = c.custom;
        EXPECT_EQ(ZKExpertParameterEsrtViewController::getSelectedIndexForParameter(*c.parameter), c.expected);
    }
}

TEST_F(PageTest, TheAdvancedPageListsEverySettingAndOpensEachSheet)
{
    auto model = handModel();
    auto factory = loadedFactory(model);
    auto page = makePage<ZKExpertParameterEsrtViewController>(factory, { model });
    show(page);
    EXPECT_EQ(factory->convertMode, 1);
    EXPECT_EQ(recorder->expertRefreshes, 1);

    auto& table = *page->tableView();
    const std::vector<std::string> titles { "Output Format", "Codecs", "Video Resolution", "Frame Rate", "Bit rate", "Trim video",
        "Video Mute" };
    EXPECT_EQ(page->parameterSectionItems(), titles);
    // Six texts for seven rows: the mute row carries a switch and is tested on its own. The bit
    // rate shown here is the recommendation for 720*1280 at 25 fps in H.264.
    const std::vector<std::string> details { "mp4", "H.264(AVC)", "720*1280", "25 fps", "1658 kbps", "1:00" };
    for (size_t row = 0; row < details.size(); ++row) {
        SCOPED_TRACE(titles[row]);
        EXPECT_EQ(detailOf(table, int64_t(row)), details[row]);
    }

    struct Expected {
        int64_t row;
        std::string sheetClass;
        int64_t selectedIndex;
    };
    // The expected indexes follow the rows of each sheet. For the frame rate, the custom entry is
    // row 0 and "25" is the second option, which gives row 2.
    const Expected sheets[] = {
        { 0, "ZKOSOutputFormatActionEmslSheet", 0 },
        { 1, "ZKOSVideoCodecSheetViewController", 0 },
        // Original, Customize, then 720*1280 as the first option below 1080*1920.
        { 2, "ZKOSVideoResolutionActionEmslSheet",
            ZKExpertParameterEsrtViewController::getSelectedIndexForParameter(*factory->resolutionParameter) },
        { 3, "ZKOSVideoFrameRateActionEmslSheet", 2 },
        { 4, "ZKOSVideoBitRateActionEmslSheet", 2 },
    };
    for (const auto& expected : sheets) {
        SCOPED_TRACE(expected.sheetClass);
        driver->tap(*table.cellForRowAtIndexPath({ 0, expected.row }));
        driver->runUntilAnimationsEnd(2);
        // The sheet sits inside its own navigation controller, so the presented controller has to
        // be unwrapped before the sheet can be checked.
        auto navigation = std::dynamic_pointer_cast<tov::NavigationController>(page->presentedViewController());
        ASSERT_TRUE(navigation);
        EXPECT_EQ(navigation->modalPresentationStyle, tov::ModalPresentationStyle::Custom);
        auto sheet = std::dynamic_pointer_cast<ZKOSBaseActionEmslSheet>(navigation->topViewController());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->className(), expected.sheetClass);
        EXPECT_EQ(sheet->selectedIndex(), expected.selectedIndex);
        EXPECT_EQ(sheet->titleText(), titles[size_t(expected.row)]);
        // The page is the delegate of all five sheets, so their results arrive in one method that
        // tells them apart by the sheet passed in.
        EXPECT_EQ(sheet->delegate(), std::static_pointer_cast<ZKOSBaseActionSheetEmslDelegate>(page));
        if (auto format = std::dynamic_pointer_cast<ZKOSOutputFormatActionEmslSheet>(sheet)) {
            // The pointers are compared, not the contents: the sheet has to edit the factory's own
            // parameter object, or a choice made in it would not reach the factory.
            EXPECT_EQ(format->formatParameter(), factory->formatParameter);
        }
        if (auto resolution = std::dynamic_pointer_cast<ZKOSVideoResolutionActionEmslSheet>(sheet)) {
            EXPECT_EQ(resolution->resolutionParameter(), factory->resolutionParameter);
            // The page notes the current value when the sheet opens. On Done it compares this with
            // the new value to decide whether the bit rate needs a new recommendation.
            EXPECT_EQ(page->previousResolutionStr, "720*1280");
        }
        if (auto frameRate = std::dynamic_pointer_cast<ZKOSVideoFrameRateActionEmslSheet>(sheet)) {
            EXPECT_EQ(frameRate->frameRateParameter(), factory->frameRateParameter);
            EXPECT_TRUE(frameRate->expertMode());
            EXPECT_EQ(page->previousFrameRateStr, "25");
        }
        if (auto bitRate = std::dynamic_pointer_cast<ZKOSVideoBitRateActionEmslSheet>(sheet)) {
            EXPECT_EQ(bitRate->bitRateParameter(), factory->bitRateParameter);
        }
        // The sheet is closed without Done, so the settings stay as they were for the next row,
        // and the page is free to present again.
        page->dismissViewController(false);
        driver->runUntilIdle();
    }

    // Two videos: no trim row, "Video Mute" right after "Bit rate".
    page->setVideoAssetModels({ model, handModel() });
    page->reloadTableViewData();
    // Without the trim row the mute row moves up from index 6 to 5, so rows after the bit rate
    // cannot be addressed by a fixed number.
    EXPECT_EQ(page->parameterSectionItems()[5], "Video Mute");
    EXPECT_EQ(page->parameterSectionItems().size(), 6u);
}

TEST_F(PageTest, SheetResultsKeepTheBitRateInStepAndRefreshOnce)
{
    auto model = handModel();
    auto factory = loadedFactory(model);
    auto page = makePage<ZKExpertParameterEsrtViewController>(factory, { model });
    show(page);
    auto& bitRate = *factory->bitRateParameter;
    // These three sheets are not presented. They are passed to the page's Done method, which picks
    // the setting to update by the kind of sheet it is given.
    auto codec = ZKOSVideoCodecSheetViewController::create();
    auto resolution = ZKOSVideoResolutionActionEmslSheet::create();
    auto frameRate = ZKOSVideoFrameRateActionEmslSheet::create();
    // The caller takes the count right before Done. One more refresh, not two, is expected, and
    // row 4 must already show the new bit rate, so the table was reloaded as well.
    auto expectRefreshed = [&](int before) {
        EXPECT_EQ(recorder->expertRefreshes, before + 1);
        EXPECT_EQ(detailOf(*page->tableView(), 4), bitRate.selectedOption + " kbps");
    };

    // HEVC on 720*1280 at 25 fps: 25 × 921,600 × 0.001 × 0.05.
    int before = recorder->expertRefreshes;
    // Cleared so that any size above zero afterwards proves that the estimate was worked out
    // again.
    model->afterVideoFileSize = 0;
    page->baseDoneButtonPressedAction(1, *codec);
    EXPECT_EQ(factory->videoCodecType, 1);
    EXPECT_EQ(bitRate.selectedOption, "1152");
    EXPECT_GT(model->afterVideoFileSize, 0u);
    expectRefreshed(before);

    // The same codec only recomputes: a chosen bit rate stays.
    bitRate.selectedOption = "3000";
    before = recorder->expertRefreshes;
    page->baseDoneButtonPressedAction(1, *codec);
    EXPECT_EQ(bitRate.selectedOption, "3000");
    // The option is text in kbps while the model holds bits per second: 3000 × 1000 = 3,000,000.
    // This shows that the chosen rate reached the model even though the codec did not change.
    EXPECT_EQ(model->afterBitRate, 3'000'000u);
    expectRefreshed(before);

    // Back to H.264: the built-in table again, replacing the chosen bit rate.
    before = recorder->expertRefreshes;
    page->baseDoneButtonPressedAction(0, *codec);
    // The override has to be gone in H.264, or the rate worked out for HEVC would go on being
    // recommended in place of 1658.
    EXPECT_FALSE(bitRate.customRecommendedBitrate);
    EXPECT_EQ(bitRate.selectedOption, "1658");
    expectRefreshed(before);

    // A resolution sheet closed on the same value keeps a chosen bit rate.
    bitRate.selectedOption = "3000";
    // Opening the sheet from its row would record this value. No sheet is opened here, so the test
    // sets it, equal to the current selection, to stand for a visit without a change.
    page->previousResolutionStr = factory->resolutionParameter->selectedOption;
    before = recorder->expertRefreshes;
    // The index is -1 because the new value for resolution and frame rate is read from the
    // factory's parameter, where the sheet has already put it.
    page->baseDoneButtonPressedAction(-1, *resolution);
    EXPECT_EQ(bitRate.selectedOption, "3000");
    expectRefreshed(before);

    // A changed frame rate reloads the recommendation.
    page->previousFrameRateStr = "25";
    // Does what the sheet would do on a choice: it writes the new value into the shared parameter
    // before Done is reported.
    factory->frameRateParameter->selectedOption = "50";
    before = recorder->expertRefreshes;
    page->baseDoneButtonPressedAction(-1, *frameRate);
    EXPECT_NE(bitRate.selectedOption, "3000");
    // The new value must be the recommendation itself, not just something other than 3000. If
    // there is no recommendation, the "?" makes the check fail without throwing.
    EXPECT_EQ(bitRate.selectedOption, bitRate.recommendedValue.value_or("?"));
    expectRefreshed(before);
}

TEST_F(PageTest, TheMuteSwitchMutesEveryVideo)
{
    // With several videos there is no trim row, which is why the mute row is looked up at index 5
    // below.
    auto models = std::vector { handModel(), handModel(), handModel() };
    auto page = makePage<ZKExpertParameterEsrtViewController>(loadedFactory(models[0]), models);
    show(page);
    ASSERT_EQ(page->parameterSectionItems().back(), "Video Mute");
    auto row = page->tableView()->cellForRowAtIndexPath({ 0, 5 });
    ASSERT_TRUE(row);
    // The row shows the page's own switch object, so tapping that member is the same as tapping
    // the control in the row.
    ASSERT_EQ(row->accessoryView(), page->videoMuteSwitch);
    driver->tap(*page->videoMuteSwitch);
    driver->runUntilIdle();
    for (const auto& model : models)
        EXPECT_TRUE(model->isVideoMute);
    // The second tap has to clear the flag on all three models again, so the switch writes its
    // state and does not just set the flag once.
    driver->tap(*page->videoMuteSwitch);
    driver->runUntilIdle();
    for (const auto& model : models)
        EXPECT_FALSE(model->isVideoMute);
}

TEST_F(PageTest, TheSpatialAudioProbeMarksSixChannelVideosOnlyWhenTheUserAsks)
{
    tov::test::ClipSpec spec;
    spec.seconds = 0.5;
    spec.audioChannels = { 6 };
    auto surround = importedModel("surround.mp4", spec);
    spec.audioChannels = { 2 };
    auto stereo = importedModel("stereo.mp4", spec);
    // Starts with the wrong value on purpose: the probe has to clear the flag for a two-channel
    // video, not just set it for a six-channel one.
    stereo->keepSpatialAudio = true;

    // Shared with the request closure of each page, which keeps its own reference, and atomic so
    // that the count stays correct if requests are made from another thread.
    auto counted = std::make_shared<std::atomic<int>>(0);
    auto countingPage = [&] {
        auto page = makePage<ZKEasyParameterEsrtViewController>(loadedFactory(surround), { surround, stereo });
        // The original request is kept and called by the wrapper, so the requests are counted
        // while the probe still reads the real clips.
        auto real = page->requestVideo;
        page->requestVideo = [real, counted](const tov::PhotoAsset& asset, const tov::VideoRequestOptions& options,
                                 tov::ImageManager::VideoResultHandler handler) {
            ++*counted;
            return real(asset, options, std::move(handler));
        };
        return page;
    };

    // Off (the default): nothing is asked.
    show(countingPage());
    driver->advance(1);
    driver->runUntilIdle();
    // A full second passes first, well beyond the delay measured below, so a count of zero means
    // that the probe was not started and not that it was still waiting.
    EXPECT_EQ(counted->load(), 0);
    EXPECT_FALSE(surround->keepSpatialAudio);

    tov::UserDefaults::standard()->setBool(Page::kPreserveSpatialAudioKey, true);
    // A new page is shown after the setting is turned on, so the probe starts from its appearance
    // with the new value.
    show(countingPage());
    driver->advance(0.2);
    // The probe waits a moment after the page appears: nothing is asked at 0.2 s, and the requests
    // are due by 0.3 s.
    EXPECT_EQ(counted->load(), 0);
    driver->advance(0.1);
    // The answers arrive asynchronously, so the test waits until both flags have flipped, each in
    // its own direction.
    ASSERT_TRUE(waitFor([&] { return surround->keepSpatialAudio && !stereo->keepSpatialAudio; }));
    // One request for each of the two videos, with none repeated.
    EXPECT_EQ(counted->load(), 2);
}
