// The app's screens drawn by the window's retained renderer match the reference
// renderer, which draws the whole tree afresh: home, the picker's grid (scrolled,
// with a selection), its album list, the preview pager, a page sheet over the dimmed
// home screen, an action sheet and an alert. The retained renderer keeps its cached
// layers from one step to the next, so a view that changes what it draws without
// saying so shows up here as a difference. With TOVANIQUE_SCREENSHOT_DIR set, both
// pictures of every step are written there.

#include "FrameTestHelpers.h"
#include "frame/shell/AppDelegate.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "settings/screens/ZKSettingsEorsViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

void writeIfAsked(const tov::Snapshot& shot, const std::string& name)
{
    const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    std::filesystem::remove(path);
    EXPECT_FALSE(shot.writePNG(path).isError()) << path;
}

// Device boxes (with a pixel's margin) of the images drawn scaled or at a part of a
// pixel. The reference renderer itself draws such an image differently by up to
// three code values at its edges depending on where on the screen it is (pixman's
// fixed-point sampling counts from the target's origin), so kept pixels placed
// elsewhere cannot match it closer there.
std::vector<tov::Rect> resampledImages(tov::UITestDriver& driver, double scale)
{
    std::vector<tov::Rect> boxes;
    for (const auto& view : driver.findAll([](const tov::View& v) {
             auto image = dynamic_cast<const tov::ImageView*>(&v);
             return image && image->image();
         })) {
        const tov::Rect r = view->convertRectToView(view->bounds(), &driver.window());
        boxes.push_back(tov::Rect(r.minX() * scale - 1, r.minY() * scale - 1, r.width() * scale + 2, r.height() * scale + 2));
    }
    return boxes;
}

// Empty when every channel of every pixel is within one code value (three at the
// edges of resampled images).
std::string differences(const tov::Snapshot& a, const tov::Snapshot& b, const std::vector<tov::Rect>& resampled)
{
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return "the pictures differ in size";
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.surface());
    const int stride = cairo_image_surface_get_stride(a.surface());
    int count = 0, worst = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth() * 4; ++x) {
            const int d = std::abs(pa[y * stride + x] - pb[y * stride + x]);
            if (d <= 1)
                continue;
            if (d <= 3 && std::any_of(resampled.begin(), resampled.end(), [&](const tov::Rect& r) { return r.contains({ x / 4 + 0.5, y + 0.5 }); }))
                continue;
            if (count++ == 0) {
                firstX = x / 4;
                firstY = y;
            }
            worst = std::max(worst, d);
        }
    }
    if (count == 0)
        return {};
    std::ostringstream out;
    out << count << " channel values differ by more than allowed (up to " << worst << "), the first at pixel " << firstX << ", "
        << firstY;
    return out.str();
}

// Renders the window both ways and compares.
void expectSamePictures(tov::UITestDriver& driver, const std::string& step)
{
    SCOPED_TRACE(step);
    auto retained = driver.screenshot();
    ASSERT_FALSE(retained.isError()) << retained.error().toString();
    auto reference = tov::HeadlessHost::render(driver.window(), 0, tov::HeadlessHost::Renderer::Reference);
    ASSERT_FALSE(reference.isError()) << reference.error().toString();
    writeIfAsked(*retained.value(), step + "-retained");
    writeIfAsked(*reference.value(), step + "-reference");
    EXPECT_EQ(differences(*retained.value(), *reference.value(), resampledImages(driver, retained.value()->scale())), "");
}

TEST(ScreenRendering, HomeTabsAPageSheetAndAnAlertMatchTheReference)
{
    AppDelegate::initialize();
    auto delegate = AppDelegate::create();
    tov::Application::shared().setDelegate(delegate);
    tov::Application::shared().launch();
    tov::UITestDriver driver(delegate->window);
    driver.becomeActive();
    driver.advance(1);
    expectSamePictures(driver, "home");

    driver.tap(*driver.findByIdentifier("tab.settings"));
    driver.advance(1);
    expectSamePictures(driver, "settings-tab");
    driver.tap(*driver.findByIdentifier("tab.home"));
    driver.advance(1);
    expectSamePictures(driver, "home-again");

    auto tabs = delegate->window->rootViewController();
    auto sheet = tov::NavigationController::create(ZKSettingsEorsViewController::create());
    sheet->modalPresentationStyle = tov::ModalPresentationStyle::PageSheet;
    tabs->presentViewController(sheet, true);
    driver.advance(0.2);
    expectSamePictures(driver, "sheet-sliding-up");
    driver.advance(1);
    expectSamePictures(driver, "sheet");

    auto alert = tov::AlertController::create("Delete the video?", "It goes to Recently Deleted.", tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create("Cancel", tov::AlertActionStyle::Cancel, nullptr));
    alert->addAction(tov::AlertAction::create("Delete", tov::AlertActionStyle::Destructive, nullptr));
    sheet->presentViewController(alert, true);
    driver.advance(1);
    expectSamePictures(driver, "alert");
    driver.tap(*driver.findByText("Cancel"));
    driver.advance(1);
    expectSamePictures(driver, "sheet-after-alert");
    tabs->dismissViewController(true);
    driver.advance(1);
    expectSamePictures(driver, "home-after-sheet");
}

class PickerScreenRendering : public picker_test::PickerScreens {
};

TEST_F(PickerScreenRendering, TheGridItsAlbumListAndThePreviewMatchTheReference)
{
    openLibrary();
    const tov::Color colors[] = { { 0.9, 0.2, 0.2 }, { 0.2, 0.7, 0.3 }, { 0.2, 0.3, 0.9 }, { 0.9, 0.8, 0.1 }, { 0.6, 0.2, 0.7 } };
    for (int i = 0; i < 40; ++i)
        addPhoto("photo" + std::to_string(i) + ".png", 60 + i, 45, colors[i % 5]);
    addVideo("clip.mov", 3);
    present(makePicker(9, false));
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        for (int64_t item = 0; item < 6; ++item) {
            auto cell = std::static_pointer_cast<ZKOSFenwaAssetIccpCell>(cellAt(item));
            if (!cell || !cell->imageView()->image())
                return false;
        }
        return true;
    }));
    driver->advance(1);
    expectSamePictures(*driver, "picker-grid");

    auto collection = grid()->collectionView();
    const double top = collection->contentOffset().y;
    // A whole number of pixels at scale 3, then a part of one.
    collection->setContentOffset({ 0, top + 200 });
    driver->advance(0.5);
    expectSamePictures(*driver, "picker-grid-scrolled");
    collection->setContentOffset({ 0, top + 250.5 });
    driver->advance(0.5);
    expectSamePictures(*driver, "picker-grid-scrolled-part-pixel");
    collection->setContentOffset({ 0, top });
    driver->advance(0.5);
    tapSelect(gridNames()[1]);
    driver->advance(1);
    expectSamePictures(*driver, "picker-grid-selected");

    auto sheet = tov::AlertController::create("", "", tov::AlertControllerStyle::ActionSheet);
    sheet->addAction(tov::AlertAction::create("Original", tov::AlertActionStyle::Default, nullptr));
    sheet->addAction(tov::AlertAction::create("Cancel", tov::AlertActionStyle::Cancel, nullptr));
    picker->presentViewController(sheet, true);
    driver->advance(1);
    expectSamePictures(*driver, "picker-action-sheet");
    driver->tap(*driver->findByText("Cancel"));
    driver->advance(1);
    expectSamePictures(*driver, "picker-grid-after-sheet");

    auto preview = ZKOSFenwaPhotoPreviewIccpController::create();
    preview->models = grid()->models();
    preview->setCurrentIndex(2);
    picker->pushViewController(preview, true);
    driver->advance(1);
    // The page's photo arrives from the library's workers.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        driver->advance(0.1);
        return !picker->isTransitioning() && !driver->findAll([](const tov::View& view) {
                                                        auto image = dynamic_cast<const tov::ImageView*>(&view);
                                                        return image && image->image() && view.bounds().width() > 300;
                                                    })
                                                  .empty();
    }));
    driver->advance(1);
    expectSamePictures(*driver, "preview");
    picker->popViewController(true);
    driver->advance(1);
    expectSamePictures(*driver, "picker-grid-after-preview");

    picker->popToRootViewController(false);
    driver->advance(1);
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        auto list = picker->albumPickerController();
        return list && list->tableView() && !list->albumArr().empty();
    }));
    driver->advance(1);
    expectSamePictures(*driver, "album-list");
}

}
