#include "picker/screens/FenwaAssetCellContent.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using GridScreenshot = picker_test::PickerScreens;

bool near(const tov::Color& a, const tov::Color& b, double tolerance = 0.06)
{
    return std::abs(a.redComponent() - b.redComponent()) <= tolerance && std::abs(a.greenComponent() - b.greenComponent()) <= tolerance
        && std::abs(a.blueComponent() - b.blueComponent()) <= tolerance;
}

// How many pixels of the rectangle (window points) are near the colour.
int pixelsNear(const tov::Snapshot& shot, const tov::Rect& rect, const tov::Color& color, double tolerance = 0.06)
{
    int count = 0;
    const double s = shot.scale();
    for (int y = static_cast<int>(rect.minY() * s); y < static_cast<int>(rect.maxY() * s); ++y) {
        for (int x = static_cast<int>(rect.minX() * s); x < static_cast<int>(rect.maxX() * s); ++x)
            count += near(shot.colorAtPixel(x, y), color, tolerance) ? 1 : 0;
    }
    return count;
}

TEST_F(GridScreenshot, VideoCellsShowTheirStripsWithAnOrangeBitRateOverTheThumbnails)
{
    openLibrary();
    addVideo("fast.mov", 20, 10'000'000, "2020-01-01T10:00:00Z");
    addVideo("slow.mov", 20, 2'500'000, "2021-01-01T10:00:00Z");
    addVideo("short.mov", 3, std::nullopt, "2022-01-01T10:00:00Z");
    present(makePicker(50, true));
    // Each cell first shows a small degraded picture, scaled up with soft edges; the
    // colours below are those of the final picture, whose arrival ends the request.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        for (int64_t item = 0; item < 3; ++item) {
            auto cell = std::static_pointer_cast<ZKOSFenwaAssetIccpCell>(cellAt(item));
            if (!cell || !cell->imageView()->image() || cell->imageRequestID() != 0)
                return false;
        }
        return true;
    }));
    driver->advance(1);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !picker->isTransitioning() && !picker->isProgressHUDShown(); }));
    auto shot = driver->screenshot();
    ASSERT_FALSE(shot.isError()) << shot.error().toString();
    if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR")) {
        const std::string path = std::string(folder) + "/picker-grid.png";
        std::filesystem::remove(path);
        ASSERT_FALSE(shot.value()->writePNG(path).isError());
    }

    auto fast = cellNamed("fast.mov");
    auto slow = cellNamed("slow.mov");
    ASSERT_TRUE(fast && slow);
    auto windowRect = [&](const tov::View& view) { return view.convertRectToView(view.bounds(), &driver->window()); };
    // The fast video's bit rate is drawn in orange, the slow one's in white.
    EXPECT_GT(pixelsNear(*shot.value(), windowRect(*fast->bitRateLabel()), FenwaAssetCellContent::highBitRateColor()), 20);
    EXPECT_EQ(pixelsNear(*shot.value(), windowRect(*slow->bitRateLabel()), FenwaAssetCellContent::highBitRateColor()), 0);
    EXPECT_GT(pixelsNear(*shot.value(), windowRect(*slow->bitRateLabel()), tov::Color::white(), 0.1), 20);
    // The bottom strip carries white size and duration text on its dark ground.
    const tov::Rect strip = windowRect(*fast->bottomView());
    EXPECT_GT(pixelsNear(*shot.value(), strip, tov::Color::white(), 0.1), 20);
    const tov::Color ground = shot.value()->colorAt({ strip.midX(), strip.maxY() - 1 });
    EXPECT_LT(ground.redComponent() + ground.greenComponent() + ground.blueComponent(), 0.5);
    // The navigation bar is the picker's grey 34 at 85 % over the white screen.
    const double bar = 0.85 * 34 / 255.0 + 0.15;
    EXPECT_TRUE(near(shot.value()->colorAt({ 195, 20 }), tov::Color(bar, bar, bar), 0.03)) << "the bar's colour";
    EXPECT_TRUE(near(shot.value()->colorAt({ 2, 300 }), grid()->collectionView()->backgroundColor(), 0.02)) << "the grid's margin";
}

}
