/*
 * Drives the file preview screen in a simulated window as a user would: it is presented, swiped
 * from page to page and closed with Done. The tests check which file each page shows and when the
 * dismissal block runs. After a presentation or a dismissal the clock is advanced, so that the
 * transition has ended before the outcome is checked.
 */
#include "library/items/ZKFilesPreviewEoesController.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/services/PreviewPageView.h"
#include "platform/services/tests/PreviewTestFiles.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

struct Fixture {
    // The shared application is reset before the driver makes its window and again at the end, so
    // that screens left presented by one test do not reach the next. The destructor's reset runs
    // while driver and root still exist, since members are destroyed after its body.
    Fixture()
    {
        tov::Application::shared().reset();
        driver = std::make_unique<tov::UITestDriver>();
        root = tov::ViewController::create();
        driver->window().setRootViewController(root);
        driver->runUntilIdle();
    }
    ~Fixture() { tov::Application::shared().reset(); }

    std::shared_ptr<ZKFileEoesModel> item(const std::string& name, const std::string& bytes = "text\n")
    {
        auto path = ZKFileManagerPaths::pathInDocuments(name);
        tov::test::writeBytes(path, bytes);
        return ZKFileEoesModel::initWithFilePath(path);
    }
    std::string title() const
    {
        auto label = std::dynamic_pointer_cast<tov::Label>(driver->findByIdentifier("PreviewTitle"));
        return label ? label->text() : "<none>";
    }

    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<tov::ViewController> root;
};

TEST(ZKFilesPreviewEoesController, PagesThroughTheItemsFileURLsInArrayOrder)
{
    Fixture f;
    auto preview = ZKFilesPreviewEoesController::create();
    // The names are out of alphabetical order, so a screen that sorted its files would fail here.
    std::vector<std::shared_ptr<ZKFileEoesModel>> models { f.item("b second.txt"), f.item("a first.txt"), f.item("c third.txt") };
    preview->setFileModels(models);
    EXPECT_EQ(preview->numberOfPreviewItemsInPreviewController(*preview), 3);
    EXPECT_EQ(preview->previewControllerPreviewItemAtIndex(*preview, 1), models[1]->fileURL);
    EXPECT_EQ(preview->dataSource().get(), static_cast<tov::PreviewControllerDataSource*>(preview.get()));
    EXPECT_EQ(preview->delegate().get(), static_cast<tov::PreviewControllerDelegate*>(preview.get()));
    f.root->presentViewController(preview, true);
    f.driver->advance(1);
    for (int64_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        if (index > 0) {
            // A leftward drag from x 350 to x 50 brings in the next page; index 0 needs none,
            // being the page shown first.
            f.driver->drag({ 350, 500 }, { 50, 500 }, 0.2, 10);
            f.driver->advance(1);
        }
        EXPECT_EQ(preview->currentPreviewItemIndex(), index);
        EXPECT_EQ(preview->previewItemPathAtIndex(index), models[static_cast<size_t>(index)]->filePath);
        EXPECT_EQ(f.title(), models[static_cast<size_t>(index)]->fileName);
        EXPECT_EQ(preview->editingModeForPreviewItemAtIndex(index), tov::PreviewItemEditingMode::Disabled);
        // A page loads its content asynchronously, so the main loop runs until the page reports
        // Loaded; its content kind is read only after that.
        ASSERT_TRUE(tov::test::runMainUntil([&] {
            auto page = preview->pageAtIndex(index);
            return page && page->state() == tov::PreviewPageView::State::Loaded;
        }));
        EXPECT_EQ(preview->pageAtIndex(index)->contentKind(), tov::PreviewContent::Kind::Text);
    }

    // New models on a shown screen show anew.
    preview->setFileModels({ models[2] });
    // Checked without advancing the clock, so the count and title must change within setFileModels
    // itself. The screen stood on its third page and has to fall back to the only one left.
    EXPECT_EQ(preview->numberOfPreviewItems(), 1);
    EXPECT_EQ(f.title(), "c third.txt");
}

TEST(ZKFilesPreviewEoesController, TheBlockRunsOnceWhenTheClosedScreenGoesAndOnceForAScreenNeverShown)
{
    Fixture f;
    int runs = 0;
    auto preview = ZKFilesPreviewEoesController::create();
    preview->setFileModels({ f.item("shown.txt") });
    preview->setOnFilesPreviewViewDidDismiss([&] { ++runs; });
    f.root->presentViewController(preview, true);
    f.driver->advance(1);
    EXPECT_EQ(runs, 0);
    f.driver->tap(*f.driver->findByIdentifier("Done"));
    EXPECT_EQ(runs, 0) << "not before the screen has gone";
    f.driver->advance(1);
    EXPECT_FALSE(f.root->presentedViewController());
    EXPECT_EQ(runs, 1);
    preview.reset();
    EXPECT_EQ(runs, 1) << "freeing the closed screen does not run it again";

    int neverShownRuns = 0;
    auto neverShown = ZKFilesPreviewEoesController::create();
    neverShown->setOnFilesPreviewViewDidDismiss([&] { ++neverShownRuns; });
    EXPECT_EQ(neverShownRuns, 0);
    // With no dismissal to wait for, the block runs when the last reference to the screen goes.
    neverShown.reset();
    EXPECT_EQ(neverShownRuns, 1);

    // A block that lets go of the screen it belongs to (the speed screen's deletes
    // its preview file and forgets the screen).
    auto holder = ZKFilesPreviewEoesController::create();
    std::weak_ptr<ZKFilesPreviewEoesController> weakHolder = holder;
    int dropRuns = 0;
    holder->setFileModels({ f.item("dropped.txt") });
    // The block captures holder by reference; a copy of the pointer would make the screen own
    // itself through its block. Resetting it drops the test's reference while the block is still
    // running, and the expired weak pointer at the end shows that nothing else kept the screen.
    holder->setOnFilesPreviewViewDidDismiss([&] {
        ++dropRuns;
        holder.reset();
    });
    f.root->presentViewController(holder, false);
    f.driver->advance(1);
    f.root->dismissViewController(false);
    f.driver->advance(1);
    EXPECT_EQ(dropRuns, 1);
    EXPECT_TRUE(weakHolder.expired());
}

}
