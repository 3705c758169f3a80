/*
 * Runs the preview controller in a driven window with a virtual clock and checks both its state
 * and the pixels it draws. A fixture presents it over a list of paths; the controller asks the
 * data source for them, loads the shown page and its neighbours in the background and picks a view
 * by content. Since loading, PDF drawing and decoding don't follow the virtual clock, the tests
 * pump the main loop until such work is done and advance the clock for animations and playback.
 * Only then do they read labels, colours or media time.
 */
#include "MediaFixtures.h"
#include "PreviewTestFiles.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Player.h"
#include "platform/mediakit/VideoPlayerController.h"
#include "platform/services/PreviewController.h"
#include "platform/services/PreviewEmptyView.h"
#include "platform/services/PreviewMediaView.h"
#include "platform/services/PreviewPDFView.h"
#include "platform/services/PreviewPageView.h"
#include "platform/services/PreviewPictureView.h"
#include "platform/services/PreviewTextView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace tov {
namespace {

// A data source and delegate over a list of paths, recording what it is asked.
class Items : public PreviewControllerDataSource, public PreviewControllerDelegate {
public:
    explicit Items(std::vector<std::string> paths)
        : paths(std::move(paths))
    {
    }
    int64_t numberOfPreviewItemsInPreviewController(PreviewController&) override { return static_cast<int64_t>(paths.size()); }
    // The index isn't checked here, so the controller must ask only for 0 up to the count less
    // one.
    std::string previewControllerPreviewItemAtIndex(PreviewController&, int64_t index) override { return paths[static_cast<size_t>(index)]; }
    // Only the second item differs, which lets a test see that the answer is stored for the right
    // index.
    PreviewItemEditingMode previewControllerEditingModeForPreviewItem(PreviewController&, int64_t index, const std::string&) override
    {
        return index == 1 ? PreviewItemEditingMode::UpdateContents : PreviewItemEditingMode::Disabled;
    }
    // Both dismissal calls go into one list, so a test can check their order and that neither
    // comes twice.
    void previewControllerWillDismiss(PreviewController&) override { events.push_back("will dismiss"); }
    void previewControllerDidDismiss(PreviewController&) override { events.push_back("did dismiss"); }

    std::vector<std::string> paths;
    std::vector<std::string> events;
};

// Sets up a clean application with a window and an empty root controller, then offers the steps
// the tests share. Call present before the helpers that use the preview or its pages, as the
// pointer is null until then.
struct Fixture {
    Fixture()
    {
        // The application object is shared by the tests in the process, so what an earlier one
        // left must be cleared before the driver makes its window.
        Application::shared().reset();
        driver = std::make_unique<UITestDriver>();
        root = ViewController::create();
        driver->window().setRootViewController(root);
        driver->runUntilIdle();
    }
    // Runs before the members are destroyed, so the window and controllers still exist while the
    // application is reset.
    ~Fixture() { Application::shared().reset(); }

    // Each call makes a new data source and controller and replaces the stored ones, so items and
    // preview refer to the latest presentation. The fixture's references keep both alive during
    // the test.
    std::shared_ptr<PreviewController> present(std::vector<std::string> paths)
    {
        items = std::make_shared<Items>(std::move(paths));
        preview = PreviewController::create();
        preview->setDataSource(items);
        preview->setDelegate(items);
        root->presentViewController(preview, true);
        // Gives the animated presentation time to finish, so the window is at rest before a test
        // taps or samples it.
        driver->advance(1);
        return preview;
    }
    // The page is fetched anew on each poll, because it may not exist yet or may still be loading.
    // Returns null if the wait gives up, so callers assert on it before use.
    std::shared_ptr<PreviewPageView> loadedPage(int64_t index)
    {
        std::shared_ptr<PreviewPageView> page;
        bool loaded = test::runMainUntil([&] {
            page = preview->pageAtIndex(index);
            return page && page->state() == PreviewPageView::State::Loaded;
        });
        return loaded ? page : nullptr;
    }
    // Drags 300 points to the left in 0.2 seconds and lets the paging settle. At the last page, or
    // over a zoomed picture, the shown item stays the same.
    void swipeToNext()
    {
        driver->drag({ 350, 500 }, { 50, 500 }, 0.2, 10);
        driver->advance(1);
    }
    std::string text(const char* identifier)
    {
        auto label = std::dynamic_pointer_cast<Label>(driver->findByIdentifier(identifier));
        return label ? label->text() : "<none>";
    }
    // Gives the picture back for sampling, or null after a recorded failure. A file is written
    // only when the environment variable names a folder.
    std::unique_ptr<Snapshot> screenshot(const std::string& name)
    {
        auto shot = driver->screenshot(1);
        EXPECT_FALSE(shot.isError());
        if (shot.isError())
            return nullptr;
        if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR")) {
            const std::string path = std::string(folder) + "/" + name + ".png";
            // An old picture of the same name is removed first, so a failed write can't leave it
            // looking like the new result.
            std::filesystem::remove(path);
            EXPECT_FALSE(shot.value()->writePNG(path).isError());
        }
        return shot.releaseValue();
    }
    // Converting to a null view gives window coordinates, the ones in which screenshots are
    // sampled and taps are made.
    Rect windowRect(const View& view) { return view.convertRectToView(view.bounds(), nullptr); }
    // Ticks the clock a frame at a time, letting the decode thread catch up when a
    // player waits, until the media time reaches the given time (false after 10 s).
    bool playUntil(const std::shared_ptr<PreviewMediaView>& media, double time)
    {
        auto player = media->player()->currentPlayerManager()->player();
        // 600 ticks of a sixtieth of a second make the 10 seconds of virtual time allowed.
        for (int tick = 0; tick < 600 && media->currentTime() < time; ++tick) {
            driver->advance(1.0 / 60);
            if (!test::runMainUntil([&] { return player->timeControlStatus() != PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate; }))
                return false;
        }
        // The loop also ends when the ticks run out, so the time is compared once more.
        return media->currentTime() >= time;
    }

    // Members are destroyed in reverse order, so the driver, declared first, outlives the
    // controllers shown in its window.
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Items> items;
    std::shared_ptr<PreviewController> preview;
};

TEST(PreviewController, PagesThroughItsItemsInOrderKeepingOnlyTheShownPageAndItsNeighbours)
{
    Fixture f;
    std::vector<std::string> paths;
    for (const char* name : { "one.png", "two.pdf", "three.txt", "four.png" })
        paths.push_back(test::temporaryPath(name));
    test::writeQuartersPNG(paths[0], 40, 30);
    test::writePDF(paths[1], { Color::green() });
    test::writeBytes(paths[2], "three\n");
    test::writeQuartersPNG(paths[3], 40, 30);
    // Only this path is given as a file URL, so the same list tests both forms; the controller
    // must strip the prefix before it loads or names the item.
    paths[1] = "file://" + paths[1];
    auto preview = f.present(paths);
    EXPECT_EQ(preview->modalPresentationStyle, ModalPresentationStyle::FullScreen);
    EXPECT_EQ(preview->numberOfPreviewItems(), 4);
    EXPECT_EQ(preview->previewItemPathAtIndex(1), test::temporaryPath("two.pdf")) << "file URLs are read as paths";
    EXPECT_EQ(preview->editingModeForPreviewItemAtIndex(1), PreviewItemEditingMode::UpdateContents) << "the answer is kept";
    EXPECT_EQ(preview->editingModeForPreviewItemAtIndex(0), PreviewItemEditingMode::Disabled);

    const char* titles[] = { "one.png", "two.pdf", "three.txt", "four.png" };
    // The pages held are the shown one and one on each side, cut off at the ends: index 0 keeps 0
    // and 1, index 1 keeps 0 to 2, and index 3 keeps 2 and 3.
    const std::vector<int64_t> pages[] = { { 0, 1 }, { 0, 1, 2 }, { 1, 2, 3 }, { 2, 3 } };
    for (int64_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        if (index > 0)
            f.swipeToNext();
        EXPECT_EQ(preview->currentPreviewItemIndex(), index);
        EXPECT_EQ(f.text("PreviewTitle"), titles[index]);
        EXPECT_EQ(f.text("PreviewCounter"), PreviewController::counterText(index, 4));
        EXPECT_EQ(preview->loadedPageIndices(), pages[index]);
        // Waiting for the page here also means that each swipe starts from a page that has
        // finished loading.
        ASSERT_TRUE(f.loadedPage(index));
    }
    EXPECT_EQ(f.text("PreviewCounter"), "4 of 4");
    // Past the last page nothing moves.
    f.swipeToNext();
    EXPECT_EQ(preview->currentPreviewItemIndex(), 3);
    // The clock isn't advanced after this jump, so the title and the set of held pages must change
    // within the call, even across several pages.
    preview->setCurrentPreviewItemIndex(0);
    EXPECT_EQ(f.text("PreviewTitle"), "one.png");
    EXPECT_EQ(preview->loadedPageIndices(), (std::vector<int64_t> { 0, 1 }));
}

TEST(PreviewController, ShowsAPictureAPDFPageAndGB18030TextByTheirContent)
{
    Fixture f;
    const std::string picture = test::temporaryPath("photo.jpeg");
    test::writeQuartersJPEG(picture, 800, 600);
    // Named .txt, it is still a PDF: content decides.
    const std::string pdf = test::temporaryPath("pages.txt");
    test::writePDF(pdf, { Color::blue(), Color::red() });
    const std::string text = test::temporaryPath("中文.txt");
    // There is no line feed at the end, since a chunk doesn't keep its final one, and the text is
    // short enough to stay in one chunk with its inner break.
    const std::string words = "第一行：中文预览\n第二行 GB 18030 plain text";
    test::writeBytes(text, test::gb18030(words));
    auto preview = f.present({ picture, pdf, text });

    auto page = f.loadedPage(0);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->contentKind(), PreviewContent::Kind::Picture);
    auto pictureView = std::dynamic_pointer_cast<PreviewPictureView>(page->contentView());
    ASSERT_TRUE(pictureView);
    f.driver->advance(0.5);
    auto shot = f.screenshot("preview-picture");
    ASSERT_TRUE(shot);
    const Rect area = f.windowRect(*page);
    // 800 x 600 fitted to the page's width, centred.
    const double height = area.width() * 600 / 800;
    const Rect fitted(area.minX(), area.midY() - height / 2, area.width(), height);
    // Centres of the quarters, clockwise from the top left. The order must match that of the
    // fixture's colours, and sampling the centres stays clear of the edges, where JPEG compression
    // and scaling blend neighbouring colours.
    const Point quarters[4] = { { 0.25, 0.25 }, { 0.75, 0.25 }, { 0.75, 0.75 }, { 0.25, 0.75 } };
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        Color seen = shot->colorAt({ fitted.minX() + fitted.width() * quarters[q].x, fitted.minY() + fitted.height() * quarters[q].y });
        EXPECT_TRUE(test::colorNear(seen, test::kQuarterColors[q])) << test::describe(seen);
    }
    // Ten points below the top of the page lies above the fitted picture, so the background must
    // show there.
    EXPECT_TRUE(test::colorNear(shot->colorAt({ area.midX(), area.minY() + 10 }), Color::white())) << "the picture is fitted, not stretched";

    // A double tap zooms in around the tap and another zooms back out.
    f.driver->doubleTap({ fitted.minX() + 40, fitted.minY() + 40 });
    f.driver->advance(1);
    EXPECT_DOUBLE_EQ(pictureView->zoomScale(), PreviewPictureView::kDoubleTapZoomScale);
    auto zoomed = f.driver->screenshot(1).releaseValue();
    // The tap was near the picture's top-left corner, so after zooming around it the middle of the
    // page must lie in the red quarter; zooming around the centre would put the meeting point of
    // the four quarters there.
    EXPECT_TRUE(test::colorNear(zoomed->colorAt({ area.midX(), area.midY() }), Color::red())) << "the top-left quarter fills the page";
    f.driver->doubleTap({ area.midX(), area.midY() });
    f.driver->advance(1);
    EXPECT_DOUBLE_EQ(pictureView->zoomScale(), 1);
    // The fingers end three times as far apart as they began; the check asks only for more than
    // 1.5, so it doesn't depend on the exact factor.
    f.driver->pinch({ area.midX(), area.midY() }, 60, 180);
    f.driver->advance(1);
    EXPECT_GT(pictureView->zoomScale(), 1.5);
    // A zoomed picture takes the swipe to move itself; back at its size, the pager gets it.
    f.swipeToNext();
    EXPECT_EQ(preview->currentPreviewItemIndex(), 0);
    // Without this reset the next swipe would move the picture again and the PDF page would never
    // be reached.
    pictureView->setZoomScale(1);

    f.swipeToNext();
    page = f.loadedPage(1);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->contentKind(), PreviewContent::Kind::PDF);
    auto pdfView = std::dynamic_pointer_cast<PreviewPDFView>(page->contentView());
    ASSERT_TRUE(pdfView);
    // A loaded page only means that the document is open; its sheets are drawn separately, and a
    // screenshot taken earlier could catch a blank one.
    ASSERT_TRUE(test::runMainUntil([&] { return pdfView->isPageRendered(0); }));
    f.driver->advance(0.5);
    shot = f.screenshot("preview-pdf");
    const Rect sheet = pdfView->convertRectToView(pdfView->pageRect(0), nullptr);
    EXPECT_NEAR(sheet.width() / sheet.height(), 420.0 / 595.0, 0.01);
    // The fixture's sheet has a black band near its top, white below it and the page's own colour
    // in the lower part. Samples at 10, 35 and 60 percent of the height show that it is drawn
    // upright and complete.
    EXPECT_TRUE(test::colorNear(shot->colorAt({ sheet.midX(), sheet.minY() + sheet.height() * 0.1 }), Color::black()));
    EXPECT_TRUE(test::colorNear(shot->colorAt({ sheet.midX(), sheet.minY() + sheet.height() * 0.35 }), Color::white()));
    // The sample is kept at least 5 points above the bottom of the page view, in case a tall sheet
    // runs on below the visible part.
    const double lowerHalf = std::min(sheet.minY() + sheet.height() * 0.6, area.maxY() - 5);
    EXPECT_TRUE(test::colorNear(shot->colorAt({ sheet.midX(), lowerHalf }), Color::blue())) << test::describe(shot->colorAt({ sheet.midX(), lowerHalf }));
    // Three points from the left edge lies in the margin beside the sheet, not on it.
    EXPECT_TRUE(test::colorNear(shot->colorAt({ area.minX() + 3, sheet.midY() }), Color::fromWhite(0.9))) << "pages lie on grey";
    // The second page is drawn as the first's neighbour.
    ASSERT_TRUE(test::runMainUntil([&] { return pdfView->isPageRendered(1); }));

    f.swipeToNext();
    page = f.loadedPage(2);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->contentKind(), PreviewContent::Kind::Text);
    EXPECT_EQ(f.text("PreviewTitle"), "中文.txt");
    auto textView = std::dynamic_pointer_cast<PreviewTextView>(page->contentView());
    ASSERT_TRUE(textView);
    // The chunk is compared in UTF-8, although the file was written in GB 18030, so this also
    // checks the decoding.
    EXPECT_EQ(textView->chunks(), (std::vector<std::string> { words }));
    f.driver->advance(0.5);
    EXPECT_TRUE(f.driver->findByText(words)) << "the decoded text is on screen";
    shot = f.screenshot("preview-text");
    const Rect textArea = f.windowRect(*page);
    // Counts dark samples, one per point, in the top 60 points of the page. A blank page would
    // give 0, so more than 300 means that text was really drawn and not just stored in a label.
    int dark = 0;
    for (double y = textArea.minY(); y < textArea.minY() + 60; y += 1) {
        for (double x = textArea.minX(); x < textArea.maxX(); x += 1)
            dark += shot->colorAt({ x, y }).redComponent() < 0.5 ? 1 : 0;
    }
    EXPECT_GT(dark, 300) << "the text's glyphs are drawn";
    // Two short lines end far above the bottom, where the page must still be plain white.
    EXPECT_TRUE(test::colorNear(shot->colorAt({ textArea.midX(), textArea.maxY() - 20 }), Color::white()));
    // The picture two pages back let its content go.
    EXPECT_FALSE(preview->pageAtIndex(0));
}

TEST(PreviewController, AMissingOrUnknownFileShowsTheEmptyPreview)
{
    Fixture f;
    const std::string binary = test::temporaryPath("data.bin");
    // The length keeps the null byte at the start from ending the string at once, and it is the
    // size expected further down: three control bytes, a space and six letters make 10. The space
    // also ends the last escape, which would otherwise take in the "b" as a hexadecimal digit.
    test::writeBytes(binary, std::string("\x00\x01\x02 binary", 10));
    auto preview = f.present({ test::temporaryPath("gone.txt"), binary });
    auto page = f.loadedPage(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->contentKind(), PreviewContent::Kind::Empty);
    auto empty = std::dynamic_pointer_cast<PreviewEmptyView>(page->contentView());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->nameLabel()->text(), "gone.txt");
    // The kind shown comes from the extension in capitals, so it can be given even for a file that
    // can't be read.
    EXPECT_EQ(empty->kindLabel()->text(), "TXT File");
    EXPECT_TRUE(empty->sizeLabel()->isHidden()) << "a file that is gone has no size";
    auto shot = f.screenshot("preview-empty");
    const Rect icon = empty->convertRectToView(empty->iconRect(), nullptr);
    // Sampled 10 points inside the icon's left edge, with a small tolerance because its near-white
    // fill differs little from the white page.
    EXPECT_TRUE(test::colorNear(shot->colorAt({ icon.minX() + 10, icon.midY() }), Color::fromWhite(0.96), 0.03)) << "the generic icon is drawn";

    f.swipeToNext();
    page = f.loadedPage(1);
    ASSERT_TRUE(page);
    empty = std::dynamic_pointer_cast<PreviewEmptyView>(page->contentView());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->kindLabel()->text(), "BIN File");
    EXPECT_EQ(empty->sizeLabel()->text(), "10 bytes");
}

TEST(PreviewController, AVideoPlaysWhileShownAndPausesWhenPagedAwayOrClosed)
{
    Fixture f;
    test::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    // The clip must be longer than the playback below, about a second at first and another half
    // second after the return; at its end it would stop by itself and the pause checks would prove
    // nothing.
    spec.seconds = 4;
    const std::string clip = test::makeClip("clip.mp4", spec);
    const std::string picture = test::temporaryPath("photo.png");
    test::writeQuartersPNG(picture, 40, 30);
    auto preview = f.present({ clip, picture });
    auto page = f.loadedPage(0);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->contentKind(), PreviewContent::Kind::Media);
    auto media = page->mediaView();
    ASSERT_TRUE(media);
    auto manager = media->player()->currentPlayerManager();
    // Preparing takes real time on another thread, so playback can be judged only once the player
    // reports that it is ready.
    ASSERT_TRUE(test::runMainUntil([&] { return manager->isPreparedToPlay(); }));
    EXPECT_TRUE(media->isPlaying()) << "the shown page's video starts by itself";
    ASSERT_TRUE(f.playUntil(media, 1.0)) << "media time moves with the virtual clock";
    f.screenshot("preview-video");
    EXPECT_TRUE(f.driver->findByIdentifier("PlayerPlayPause")) << "the player component's own controls";

    f.swipeToNext();
    EXPECT_EQ(preview->currentPreviewItemIndex(), 1);
    EXPECT_FALSE(media->isPlaying());
    // The time is read after the swipe has settled, as the clip may play on for a moment while the
    // page is leaving.
    const double paused = media->currentTime();
    f.driver->advance(1);
    EXPECT_DOUBLE_EQ(media->currentTime(), paused) << "time stands still once paged away";

    // Back on the page the user plays it; closing the preview pauses it.
    preview->setCurrentPreviewItemIndex(0);
    EXPECT_FALSE(media->isPlaying()) << "it starts by itself only the first time";
    media->play();
    // Measured from the paused time, so it passes only if playback has really gone on from there.
    EXPECT_TRUE(f.playUntil(media, paused + 0.5));
    f.driver->tap(*f.driver->findByIdentifier("Done"));
    // The clock isn't advanced after the tap, so the pause must come with the press of Done and
    // not with the end of the closing animation.
    EXPECT_FALSE(media->isPlaying());
}

TEST(PreviewController, DoneDismissesAndTellsTheDelegateOnce)
{
    Fixture f;
    const std::string picture = test::temporaryPath("photo.png");
    test::writeQuartersPNG(picture, 40, 30);
    auto preview = f.present({ picture });
    ASSERT_TRUE(f.loadedPage(0));
    EXPECT_EQ(f.text("PreviewTitle"), "photo.png");
    // Hidden views are filtered out because the label may exist without being shown, which for a
    // single item counts as having no counter.
    auto counter = f.driver->findAll([](const View& view) { return view.accessibilityIdentifier == "PreviewCounter" && !view.isHidden(); });
    EXPECT_TRUE(counter.empty()) << "one item has no counter";
    f.driver->tap(*f.driver->findByIdentifier("Done"));
    // The second event belongs to the end of the animated dismissal, so the clock has to run
    // before the list is compared.
    f.driver->advance(1);
    EXPECT_FALSE(f.root->presentedViewController());
    EXPECT_EQ(f.items->events, (std::vector<std::string> { "will dismiss", "did dismiss" }));
    EXPECT_TRUE(preview->isRemovedForGood());
    EXPECT_TRUE(preview->loadedPageIndices().empty()) << "a closed preview holds no pictures";

    // Dismissed by its presenter, it tells the delegate too.
    auto second = f.present({ picture });
    // Here the presenting controller closes the preview without animation and without Done; the
    // delegate must hear the same two events in the same order.
    f.root->dismissViewController(false);
    f.driver->advance(1);
    EXPECT_EQ(f.items->events, (std::vector<std::string> { "will dismiss", "did dismiss" }));
    EXPECT_TRUE(second->isRemovedForGood());
}

}
} // namespace tov
