// The single image screen on photos generated here: the first compression at load,
// the dimension line before and after a result, "100%" without redrawing, PNG mode,
// quick successive choices, the compare button, and Share.

#include "ImageScreenTestSupport.h"
#include "frame/base/ZKStringFormat.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Screen.h"

#include <filesystem>

using namespace imagetest;
using SingleScreen = ZKSingleCompressImageViewController;

// Shared steps for the tests below. waitForResult() polls until the wanted size is shown, and
// shareSheet() needs a screen already on show. The last test builds its screen by hand and records
// no starts.
class SingleScreenTest : public ImageScreenTest {
protected:
    // The fixture lets go of the screen before the base class tears down, since the screen's hook
    // writes into this fixture's vectors.
    void TearDown() override
    {
        screen.reset();
        ImageScreenTest::TearDown();
    }
    bool waitForResult(const std::string& dimensions)
    {
        // Decoding, drawing and encoding a 12-megapixel photo take seconds on a busy machine.
        return waitFor([&] { return screen->afterDimensions() == dimensions; }, 6000);
    }
    // Opens the screen and records each compression with the dimension line at its start.
    void open(const std::shared_ptr<const tov::PhotoAsset>& asset)
    {
        screen = SingleScreen::create();
        screen->setAssets({ asset });
        // The expected results, such as 2820x2118, follow the asset's pixels and not this 40x30
        // picture, so a screen that compressed the small picture would fail.
        screen->setPhotos({ tov::test::makeImage(40, 30) });
        // The hook runs on main, maybe while the screen is still being pushed.
        std::weak_ptr<SingleScreen> weak = screen;
        // A shared pointer kept in the screen's own callback would form a cycle and keep it alive.
        // Both vectors grow together, so equal indexes mean the same compression until a test
        // clears one.
        screen->onCompressionStarted = [this, weak](const SingleScreen::Compression& compression) {
            starts.push_back(compression);
            auto shown = weak.lock();
            linesAtStart.push_back(shown ? shown->dimensionsLabel()->text() : "");
        };
        // Pushed last, because loading the screen starts the first compression and a hook set
        // later could miss it.
        push(screen);
    }
    std::shared_ptr<tov::ActivityViewController> shareSheet()
    {
        driver->tap(*driver->navigationBarItems(true).front());
        driver->runUntilAnimationsEnd(2);
        // The cast yields null when nothing, or some other controller, is presented, so callers
        // assert the sheet before using it.
        return std::dynamic_pointer_cast<tov::ActivityViewController>(screen->presentedViewController());
    }

    std::shared_ptr<SingleScreen> screen;
    std::vector<SingleScreen::Compression> starts;
    std::vector<std::string> linesAtStart;
};

TEST_F(SingleScreenTest, LoadRunsOneCompressionAndTheLinesFollowTheResult)
{
    // The sizes below depend on the scale of 3: a target of 940x706 points becomes 2820x2118
    // pixels.
    ASSERT_EQ(tov::Screen::main().scale(), 3);
    auto asset = importPhoto("IMG_0001.JPG", 4032, 3024);
    open(asset);
    ASSERT_TRUE(waitForResult("2820x2118"));
    // Further time after the result gives an unwanted second compression the chance to start
    // before the count is checked.
    driver->advance(1);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(starts[0].targetPoints);
    EXPECT_EQ(*starts[0].targetPoints, (tov::Size { 940, 706 }));
    EXPECT_FLOAT_EQ(starts[0].quality, 0.4f);
    // At the start the line shows 0.7 of the source cut to whole pixels: 2822.4 by 2116.8 becomes
    // 2822x2116. The result differs because its target is in whole points.
    EXPECT_EQ(linesAtStart[0], "2822x2116");
    EXPECT_EQ(screen->title(), "Compress Image");
    EXPECT_EQ(screen->dimensionsLabel()->text(), "2820x2118");
    EXPECT_EQ(screen->imageBottomLabel()->text(), "4032x3024(" + ZKStringFormat::stringWithFileSizeInThousands(sourceBytes(*asset)) + ") -> 2820x2118(" + ZKStringFormat::stringWithFileSizeInThousands(screen->compressedImageData().size()) + ")");
    EXPECT_EQ(screen->compressedImage()->pixelSize(), (tov::Size { 2820, 2118 }));
    EXPECT_EQ(screen->previewImageView()->image(), screen->compressedImage());
    EXPECT_TRUE(screen->compressedPNGImageData().empty());
}

TEST_F(SingleScreenTest, ChoicesRecompressAndOnlyTheLatestIsShown)
{
    auto asset = importPhoto("IMG_0002.jpg", 1200, 900);
    open(asset);
    ASSERT_TRUE(waitForResult("840x630"));
    const size_t before = screen->compressedImageData().size();

    // "100%": the photo as it is, only the quality changes.
    driver->tap(*screen->dimensionsHorizontalView()->cellAtIndex(0));
    driver->advance(0.5);
    ASSERT_TRUE(waitForResult("1200x900"));
    EXPECT_FALSE(starts.back().targetPoints);
    EXPECT_GT(screen->compressedImageData().size(), before);

    // Choices made one after the other end on the last, whatever finishes first.
    starts.clear();
    // Cell 3 is overtaken by cell 2, which halves 1200x900 to 600x450; then the quality changes
    // and that size stays. The gaps are short, so earlier work may still be running.
    driver->tap(*screen->dimensionsHorizontalView()->cellAtIndex(3));
    driver->advance(0.35);
    driver->tap(*screen->dimensionsHorizontalView()->cellAtIndex(2));
    driver->advance(0.35);
    driver->tap(*screen->qualityHorizontalView()->cellAtIndex(0));
    driver->advance(0.35);
    ASSERT_TRUE(waitForResult("600x450"));
    driver->advance(1);
    // Lets leftover workers finish and hand their results to the main thread; only then do the
    // repeated checks prove that a stale result did not replace 600x450.
    tov::DispatchQueue::waitForWorkers(10);
    driver->runUntilIdle();
    EXPECT_EQ(screen->afterDimensions(), "600x450");
    EXPECT_EQ(screen->selectedCompressQualityIndex(), 0);
    EXPECT_EQ(screen->compressedImage()->pixelSize(), (tov::Size { 600, 450 }));
    EXPECT_FLOAT_EQ(starts.back().quality, 0.6f);

    // A custom size holds until a preset is chosen; the quality re-compresses with it.
    driver->tap(*screen->customizeButton());
    driver->runUntilAnimationsEnd(1);
    auto dialog = screen->customDimensionDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->widthTextField()->text(), "1200");
    EXPECT_EQ(dialog->heightTextField()->text(), "900");
    // A 2:1 size for a 4:3 photo: the output takes both numbers as typed instead of keeping the
    // photo's proportions.
    dialog->widthTextField()->setText("300");
    dialog->heightTextField()->setText("150");
    tapDialogButton(*dialog, 1);
    ASSERT_TRUE(waitForResult("300x150"));
    EXPECT_EQ(screen->dimensionsHorizontalView()->selectedIndex(), tov::HorizontalSelectionView::kNoSelection);
    driver->tap(*screen->qualityHorizontalView()->cellAtIndex(2));
    driver->advance(0.5);
    // The line already reads 300x150, so waiting for it alone would succeed at once. The start at
    // 0.25 shows that the new quality was taken up; 0.25 is exact in binary, so plain equality
    // works.
    ASSERT_TRUE(waitFor([&] { return !starts.empty() && starts.back().quality == 0.25f; }));
    ASSERT_TRUE(waitForResult("300x150"));
    EXPECT_TRUE(screen->isCustomizeSize());
}

TEST_F(SingleScreenTest, HoldingTheCompareButtonShowsTheOriginal)
{
    auto asset = importPhoto("IMG_0003.jpg", 600, 450);
    open(asset);
    ASSERT_TRUE(waitForResult("420x312"));
    // The original may arrive after the compressed result; without this wait the comparison below
    // could be against null.
    ASSERT_TRUE(waitFor([&] { return screen->originalImage() != nullptr; }));
    auto finger = driver->touchDown(driver->tapPointOf(*screen->photoSwitchDisplayButton()));
    driver->runUntilIdle();
    EXPECT_EQ(screen->previewImageView()->image(), screen->originalImage());
    driver->touchUp({ finger });
    driver->runUntilIdle();
    EXPECT_EQ(screen->previewImageView()->image(), screen->compressedImage());
}

TEST_F(SingleScreenTest, PNGModePreviewsAndSharesPNG)
{
    tov::UserDefaults::standard()->setString(SingleScreen::kImageFormatKey, "PNG");
    auto asset = importPhoto("IMG_0004.HEIC.jpg", 600, 450);
    open(asset);
    ASSERT_TRUE(waitForResult("420x312"));
    EXPECT_EQ(screen->userDefaultsImageFormat(), "PNG");
    ASSERT_FALSE(screen->compressedPNGImageData().empty());
    EXPECT_EQ(screen->previewImageView()->image(), screen->compressedPNGImage());
    EXPECT_NE(screen->imageBottomLabel()->text().find("(" + ZKStringFormat::stringWithFileSizeInThousands(screen->compressedPNGImageData().size()) + ")"),
        std::string::npos);
    auto sheet = shareSheet();
    ASSERT_TRUE(sheet);
    const std::string path = SingleScreen::sharedFilePath(*asset, "PNG");
    // Only the last extension is swapped, so the inner .HEIC stays in the name.
    EXPECT_EQ(std::filesystem::path(path).filename(), "IMG_0004.HEIC.png");
    EXPECT_EQ(tov::test::readBytes(path), screen->compressedPNGImageData());
    screen->dismissViewController(false);
    driver->runUntilIdle();
}

TEST_F(SingleScreenTest, ShareWritesTheResultAndCountsOnlyACompletedShare)
{
    auto asset = importPhoto("IMG_0005.jpg", 600, 450);
    const std::string path = SingleScreen::sharedFilePath(*asset, "JPG");
    // A file left by an earlier run would spoil the check that nothing was written; removing a
    // missing file is no error.
    std::filesystem::remove(path);
    // Before the first result Share writes nothing.
    screen = SingleScreen::create();
    screen->setAssets({ asset });
    auto root = tov::ViewController::create();
    navigation = tov::NavigationController::create(root);
    window->setRootViewController(navigation);
    driver->runUntilIdle();
    navigation->pushViewController(screen, false);
    // Called straight after an unanimated push, before the driver runs again, so the first result
    // is not in yet.
    screen->shareButtonClick();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(std::filesystem::exists(path));
    driver->advance(0.5);
    ASSERT_TRUE(waitForResult("420x312"));

    struct Case {
        bool completed;
        int64_t useCount;
        bool toast;
    };
    // The order matters, as the use count carries over between rounds: a cancelled share leaves 0,
    // then two completed ones give 1 and 2.
    const Case cases[] = { { false, 0, false }, { true, 1, true }, { true, 2, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.completed);
        notifications.clear();
        auto sheet = shareSheet();
        ASSERT_TRUE(sheet);
        // The same name each time, replaced, holding the shown result.
        EXPECT_EQ(tov::test::readBytes(path), screen->compressedImageData());
        EXPECT_EQ(std::filesystem::path(path).filename(), "IMG_0005.jpg");
        screen->dismissViewController(false);
        driver->runUntilIdle();
        sheet->completionWithItemsHandler(c.completed ? "com.apple.UIKit.activity.AirDrop" : "", c.completed, {}, std::nullopt);
        const auto shown = hudTexts();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Success") == 1, c.toast);
        EXPECT_EQ(useCount(), c.useCount);
        EXPECT_EQ(std::count(notifications.begin(), notifications.end(), SingleScreen::kShouldShowFullscreenAdNotification), c.completed ? 1 : 0);
        driver->advance(2);
    }
    size_t copies = 0;
    // Searching back from position 0 is a starts-with test, and each match adds 1. Three shares
    // must leave one file, so a numbered copy beside it would fail.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        copies += entry.path().filename().string().rfind("IMG_0005", 0) == 0;
    EXPECT_EQ(copies, 1u);
}
