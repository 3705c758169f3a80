// The two parameter pages and a preview row rendered headless, checked by the colours
// of a few regions. TOVANIQUE_PAGES_SCREENSHOT_DIR=FOLDER also writes the pictures, to
// look at.

#include "PageTestSupport.h"
#include "compression/screens/ZKEasyParameterEsrtViewController.h"
#include "compression/screens/ZKEasyVideoSizeTableViewCell.h"
#include "compression/screens/ZKExpertParameterEsrtViewController.h"
#include "compression/screens/ZKPreviewEmslTableViewCell.h"
#include "frame/base/ZKColorConstructors.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemColor.h"

#include <cstdlib>

using namespace pagetest;

namespace {

// Builds a screen from hand-written models, lets show() settle the layout, takes one picture and
// compares colours at chosen points with the expected ones. Points start in a view's own
// coordinates and are converted with a null target, which gives window coordinates; the picture is
// read at those same points although it is taken at scale 2. The picture is a frozen copy, so the
// layout has to be final before shoot() and stay unchanged while the points are worked out.
bool near(const tov::Color& a, const tov::Color& b, double tolerance = 0.04)
{
    // Alpha is left out of the comparison. The default tolerance of 0.04 is about 10 steps of 255
    // in a channel, and one channel beyond it is enough to make the colours differ.
    return std::abs(a.redComponent() - b.redComponent()) <= tolerance && std::abs(a.greenComponent() - b.greenComponent()) <= tolerance
        && std::abs(a.blueComponent() - b.blueComponent()) <= tolerance;
}

std::string describe(const tov::Color& c)
{
    return "(" + std::to_string(c.redComponent()) + ", " + std::to_string(c.greenComponent()) + ", " + std::to_string(c.blueComponent())
        + ")";
}

// One sample: a point in window coordinates, the colour expected there, and a name that serves
// only to tell failures apart.
struct Probe {
    const char* name;
    tov::Point point;
    tov::Color expected;
};

class PagesScreenshotTest : public PageTest {
protected:
    std::unique_ptr<tov::Snapshot> shoot(const std::string& name)
    {
        auto shot = driver->screenshot(2);
        // A fatal assertion needs a function returning void, so a failed picture is recorded here
        // and null is returned. The tests therefore assert the pointer before they hand it to
        // check(), which takes a reference.
        EXPECT_FALSE(shot.isError()) << shot.error().toString();
        if (shot.isError())
            return nullptr;
        // With the variable unset nothing is written. A failed write fails the test but still
        // returns the picture, so the colour checks run all the same.
        if (const char* folder = std::getenv("TOVANIQUE_PAGES_SCREENSHOT_DIR")) {
            EXPECT_FALSE(shot.value()->writePNG(std::string(folder) + "/" + name + ".png").isError());
        }
        return shot.releaseValue();
    }
    static void check(const tov::Snapshot& shot, const std::vector<Probe>& probes)
    {
        for (const auto& probe : probes) {
            // Failures inside this pass carry the probe's name, and since the colour check is not
            // fatal, one wrong region does not hide the others.
            SCOPED_TRACE(probe.name);
            const tov::Color seen = shot.colorAt(probe.point);
            EXPECT_TRUE(near(seen, probe.expected)) << describe(seen) << " at " << probe.point.x << ", " << probe.point.y;
        }
    }
};

// A solid picture, so that what lies over it is easy to tell.
std::shared_ptr<tov::Image> solid(uint8_t r, uint8_t g, uint8_t b)
{
    // Four bytes a pixel, 64 * 48 * 4 = 12288 in all, and 64 * 4 = 256 bytes a row, which is the
    // stride passed below. Alpha is 255 throughout, so the colour shows unmixed.
    std::vector<uint8_t> pixels(64 * 48 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    return tov::Image::fromPixels(64, 48, pixels.data(), 64 * 4).releaseValue();
}

}

TEST_F(PagesScreenshotTest, TheNormalPageHighlightsThePresetOnItsRows)
{
    auto model = handModel(95.4);
    auto page = makePage<ZKEasyParameterEsrtViewController>(loadedFactory(model), { model });
    show(page);
    auto shot = shoot("normal-page");
    ASSERT_TRUE(shot);
    auto sizes = std::dynamic_pointer_cast<ZKEasyVideoSizeTableViewCell>(page->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(sizes);
    // Index 3 is the 720P button. It is expected to be selected without a tap, from the
    // recommended parameters that loadedFactory() sets up for the 1080 by 1920 model.
    const auto& buttons = sizes->resolutionButtons();
    const tov::Point selected = buttons[3]->convertPointToView({ 4, 4 }, nullptr);
    const tov::Point unselected = buttons[4]->convertPointToView({ 4, 4 }, nullptr);
    const tov::Rect trimRow = page->tableView()->cellForRowAtIndexPath({ 0, 2 })->convertRectToView(
        page->tableView()->cellForRowAtIndexPath({ 0, 2 })->bounds(), nullptr);
    check(*shot,
        {
            { "the selected 720P button", selected, ZKColorConstructors::colorWithHexRGB("#2C83FF") },
            { "an unselected button", unselected, tov::SystemColor::secondarySystemBackground() },
            { "the trim row's background", { trimRow.minX() + 150, trimRow.minY() + 4 }, tov::SystemColor::systemBackground() },
        });
}

TEST_F(PagesScreenshotTest, TheAdvancedPageListsItsRowsWithTheMuteSwitch)
{
    // The first model serves both as the one the parameters are loaded from and as the first entry
    // of the page's list; both hold the same object.
    auto models = std::vector { handModel(), handModel() };
    auto page = makePage<ZKExpertParameterEsrtViewController>(loadedFactory(models[0]), models);
    show(page);
    auto shot = shoot("advanced-page");
    ASSERT_TRUE(shot);
    auto codecRow = page->tableView()->cellForRowAtIndexPath({ 0, 1 });
    const tov::Rect codec = codecRow->convertRectToView(codecRow->bounds(), nullptr);
    const tov::Rect header = page->tableView()->convertRectToView(page->tableView()->rectForHeaderInSection(0), nullptr);
    ASSERT_TRUE(page->videoMuteSwitch);
    check(*shot,
        {
            { "a row's background", { codec.midX(), codec.minY() + 3 }, tov::SystemColor::systemBackground() },
            { "the grouped table behind the header", { header.midX(), header.midY() }, page->tableView()->backgroundColor() },
        });
    // The switch sits at the mute row's right end, off: its grey track shows right of
    // the white knob.
    const auto& mute = *page->videoMuteSwitch;
    const tov::Point track = mute.convertPointToView({ mute.bounds().maxX() - 8, mute.bounds().midY() }, nullptr);
    // This check wants a difference, so the tolerance is tightened: a pale grey that is 0.03 away
    // from the background would pass as equal under the default 0.04, but counts as different
    // under 0.02.
    EXPECT_FALSE(near(shot->colorAt(track), tov::SystemColor::systemBackground(), 0.02)) << describe(shot->colorAt(track));
    // The row's rectangle is in the table's coordinates, so the switch's origin is converted to
    // the table as well, not to the window as for the colour samples.
    const tov::Rect muteRow = page->tableView()->rectForRowAtIndexPath({ 0, 5 });
    EXPECT_GT(mute.convertPointToView({ 0, 0 }, page->tableView().get()).x, muteRow.midX());
}

TEST_F(PagesScreenshotTest, APreviewRowPutsItsOverlaysAtTheThumbnailsBottomCorners)
{
    auto host = tov::ViewController::create();
    show(host);
    auto row = ZKPreviewEmslTableViewCell::create();
    row->setFrame({ 0, 120, 390, ZKPreviewEmslTableViewCell::kRowHeight });
    // Pictures from a source that answers at once with a solid green.
    const auto green = solid(0, 200, 0);
    row->setThumbnailBinder(ZKThumbnailEmslBinder::create(
        [green](const auto&, double, ZKOSFenwaImageIccpManager::PhotoCompletion completion) {
            // The completion runs before the request identifier is returned, so no picture is left
            // pending and the cancel function below has nothing to do.
            completion(green, {}, false);
            return tov::ImageRequestID(1);
        },
        [](tov::ImageRequestID) {}));
    auto model = handModel();
    tov::AssetRecord record;
    record.localIdentifier = "green";
    record.pixelWidth = 1920;
    record.pixelHeight = 1080;
    record.duration = 60;
    // handModel() leaves the asset unset, so one is made straight from a record, without importing
    // a clip into the library.
    model->asset = tov::PhotoAsset::create(record, {});
    model->afterVideoSize = { 1280, 720 };
    // Twice the 75,000,000 bytes that handModel() gives the source: 150 / 75 = 200 %, the figure
    // the label is checked for at the end.
    model->afterVideoFileSize = 150'000'000;
    model->afterBitRate = 2'000'000;
    model->afterFrameRate = 30;
    host->view()->addSubview(row);
    row->setAssetModel(model);
    driver->runUntilIdle();
    auto shot = shoot("preview-row");
    ASSERT_TRUE(shot);

    const tov::Color greenColor = tov::Color::fromRGBA(0, 200 / 255.0, 0);
    // Half of the green value, 200 to 100, as black at half opacity would leave it. That is 0.39
    // against 0.78 unshaded, far outside the tolerance, so a missing overlay cannot pass.
    const tov::Color shaded = tov::Color::fromRGBA(0, 100 / 255.0, 0);
    // A negative offset counts back from the far edge: -2 across and -6 down in a 50 by 20 view
    // gives the point 48, 14. Zero and positive offsets count from the near edge.
    auto inside = [](const tov::View& view, double dx, double dy) {
        return view.convertPointToView({ dx < 0 ? view.bounds().maxX() + dx : dx, dy < 0 ? view.bounds().maxY() + dy : dy }, nullptr);
    };
    const auto& before = *row->beforeImageView();
    const auto& after = *row->afterImageView();
    check(*shot,
        {
            { "the source thumbnail", inside(before, 20, 20), greenColor },
            { "the output thumbnail", inside(after, 20, 20), greenColor },
            // The overlays shade the picture at its bottom corners.
            { "source size overlay, bottom left", inside(*row->beforeVideoSizeLabel(), 2, -6), shaded },
            { "source rate overlay, bottom right", inside(*row->beforeFrameRateLabel(), -2, -6), shaded },
            { "output size overlay, bottom left", inside(*row->afterVideoSizeLabel(), 2, -6), shaded },
            { "output rate overlay, bottom right", inside(*row->afterFrameRateLabel(), -2, -6), shaded },
        });
    // Frames are in the parent's coordinates, so these comparisons hold only while the labels and
    // the thumbnails share a parent view.
    EXPECT_DOUBLE_EQ(row->beforeVideoSizeLabel()->frame().minX(), before.frame().minX());
    EXPECT_DOUBLE_EQ(row->beforeFrameRateLabel()->frame().maxX(), before.frame().maxX());
    EXPECT_DOUBLE_EQ(row->afterFrameRateLabel()->frame().maxY(), after.frame().maxY());
    // 200 % shows in the warning colour.
    EXPECT_EQ(row->savePercentageLabel()->text(), "200%");
    EXPECT_EQ(row->savePercentageLabel()->textColor(), ZKColorConstructors::colorWithHexRGB("#FF8557"));
}
