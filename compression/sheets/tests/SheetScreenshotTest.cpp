// The bit-rate sheet over its opener, rendered headless: the dim over the opener, the
// panel with its rounded header, and the marked row. TOVANIQUE_SHEET_SCREENSHOT=PATH
// also writes the picture, to look at.

#include "SheetMakers.h"

#include <cstdlib>

using namespace sheettest;

namespace {

// Compares red, green and blue separately and ignores alpha. The default tolerance of 0.03 is
// about 7 steps of 255, enough for rounding in the blend.
bool near(const tov::Color& a, const tov::Color& b, double tolerance = 0.03)
{
    return std::abs(a.redComponent() - b.redComponent()) <= tolerance
        && std::abs(a.greenComponent() - b.greenComponent()) <= tolerance
        && std::abs(a.blueComponent() - b.blueComponent()) <= tolerance;
}

std::string describe(const tov::Color& c)
{
    return "(" + std::to_string(c.redComponent()) + ", " + std::to_string(c.greenComponent()) + ", "
        + std::to_string(c.blueComponent()) + ")";
}

}

// Samples single points of one rendered picture instead of comparing whole images. The opener's
// green of 0.75 under black at 0.6 should come out as 0.3.
TEST_F(SheetTest, TheBitRateSheetDrawsADimARoundedPanelAndItsMark)
{
    auto sheet = makeBitRateSheet();
    sheet->setTitleText("Bit Rate");
    present(sheet);
    auto shot = driver->screenshot(2);
    ASSERT_FALSE(shot.isError()) << shot.error().toString();
    // A failed write fails the test but does not stop it, so the colours are still checked.
    if (const char* path = std::getenv("TOVANIQUE_SHEET_SCREENSHOT")) {
        EXPECT_FALSE(shot.value()->writePNG(path).isError());
    }

    // Converting to a null view gives window coordinates, the space in which the picture is
    // sampled.
    const tov::Rect panel = sheet->mainStackView()->convertRectToView(sheet->mainStackView()->bounds(), nullptr);
    // Black at 0.6 over the opener's green.
    const tov::Color dimmed = tov::Color::fromRGBA(0, 0.75 * 0.4, 0);
    const tov::Color white = tov::Color::white();
    const tov::Color blue = tov::Color::fromRGBA(0x19 / 255.0, 0x85 / 255.0, 0xFE / 255.0);
    // The row has to be on screen, because markOf gives null otherwise and the view is used at
    // once.
    auto mark = [&](int64_t r) {
        auto cell = row(*sheet, r);
        auto view = markOf(cell);
        // Inside the circle, clear of the tick.
        return view->convertPointToView({ view->bounds().midX(), view->bounds().minY() + 4 }, nullptr);
    };
    struct Probe {
        const char* name;
        tov::Point point;
        tov::Color expected;
    };
    // One point inside a top corner the rounding has cut the panel away, so the dim shows, while
    // 70 points along the curve is over and the header is white. Row 2 is the one makeBitRateSheet
    // marks, and row 3 is its unmarked neighbour.
    const std::vector<Probe> probes = {
        { "dim above the panel", { 195, panel.minY() / 2 }, dimmed },
        { "the header's rounded top-left corner", { panel.minX() + 1, panel.minY() + 1 }, dimmed },
        { "the header's rounded top-right corner", { panel.maxX() - 1, panel.minY() + 1 }, dimmed },
        { "the header under its corner", { panel.minX() + 70, panel.minY() + 3 }, white },
        { "the marked row's mark", mark(2), blue },
        { "an unmarked row's mark", mark(3), white },
        { "the body below the table", { 195, panel.maxY() - 2 }, white },
    };
    // The check does not abort, so one run reports every wrong point, each under its name.
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.name);
        const tov::Color seen = shot.value()->colorAt(probe.point);
        EXPECT_TRUE(near(seen, probe.expected)) << describe(seen) << " at " << probe.point.x << ", " << probe.point.y;
    }
}
