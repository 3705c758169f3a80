// The help pages: the question list and what each row opens, the pages' frames at
// phone, wide and tablet widths, missing pictures, the banner pin, the store screen of
// page Four, and screenshots of the free-up page and page Four.

#include "frame/hub/ZKSettingsConfig.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextLayout.h"
#include "settings/screens/tests/SettingsScreenFixture.h"
#include "settings/shared/ZKCommonQuestionEsmoViewController.h"
#include "settings/shared/ZKFreeUpEsmoViewController.h"
#include "settings/shared/ZKHelpPageEsmoLayout.h"
#include "settings/shared/ZKQuestionFourEsmoViewController.h"
#include "settings/shared/ZKQuestionOneEsmoViewController.h"
#include "settings/shared/ZKQuestionThreeEsmoViewController.h"
#include "settings/shared/ZKQuestionTwoEsmoViewController.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

using settingstest::ScreenFixture;

// Adds nothing of its own; it gives the tests their suite name, while the window, navigation stack
// and driver come from the base fixture.
struct HelpPages : ScreenFixture { };

// A text's wrapped height at width, as a reader of the layout table measures it: the
// label's own font, no line limit, plus 20.
double textHeight(const tov::Label& label, double width)
{
    // Measures with TextLayout directly instead of calling ZKHelpPageEsmoLayout, so the expected
    // heights do not come from the code under test. The 0 is the line limit, meaning none.
    tov::TextLayout layout(label.attributedText(), label.font(), label.textColor(), width, 0, tov::LineBreakMode::WordWrap,
        tov::TextAlignment::Left);
    // The cap applies before the 20 is added, so the result is at most 1019.
    return std::min(layout.size().height, 999.0) + 20;
}

// Compares the four frame values one by one, so a failure shows which one is off; the trace adds
// the element's name. The small tolerance absorbs rounding in the summed positions.
void expectFrame(const tov::View& view, double x, double y, double width, double height, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(view.frame().minX(), x, 1e-6);
    EXPECT_NEAR(view.frame().minY(), y, 1e-6);
    EXPECT_NEAR(view.frame().width(), width, 1e-6);
    EXPECT_NEAR(view.frame().height(), height, 1e-6);
}

// Scales the height by the picture's proportions: a 620 by 400 picture shown 310 wide is 200 high.
// The view must have an image, since it is dereferenced unchecked.
double imageHeight(const tov::ImageView& view, double width)
{
    const tov::Size size = view.image()->size();
    return width * size.height / size.width;
}

// Title, line and first text, common to every page: returns the first text's bottom.
double expectHeading(const tov::Label& title, const tov::View& line, const tov::Label* text, double S)
{
    // The text column leaves 16 points on both sides, so a 390 wide page gives 358.
    const double w = S - 32;
    expectFrame(title, 16, 20, w, textHeight(title, w), "title");
    expectFrame(line, 16, title.frame().maxY(), w, 0.5, "line");
    // A null text is for a page that checks its own labels after the heading; the caller then
    // continues from the separator's bottom.
    if (!text)
        return line.frame().maxY();
    expectFrame(*text, 16, line.frame().maxY() + 10, w, textHeight(*text, w), "first text");
    return text->frame().maxY();
}

}

// Walks through the list the way a user does: checks a row, taps it, checks the page on top of the
// stack, and goes back before the next row.
TEST_F(HelpPages, TheListShowsTheFourQuestionsInOrderAndEachRowOpensItsPage)
{
    auto list = ZKCommonQuestionEsmoViewController::create();
    showInNavigation(list);
    EXPECT_EQ(list->title(), "Top Questions");
    auto table = list->tableView();
    EXPECT_EQ(table->style(), tov::TableViewStyle::Grouped);
    EXPECT_EQ(list->tableViewTitleForHeaderInSection(*table, 0), "Top Questions");
    EXPECT_EQ(list->tableViewHeightForHeaderInSection(*table, 0), 50);
    EXPECT_EQ(list->tableViewHeightForHeaderInSection(*table, 1), 40);
    // The rows run from 0 to 3, so 4 is the first type without a page and must give null.
    EXPECT_EQ(list->pageForType(4), nullptr);

    struct Row {
        const char* question;
        const char* pageClass;
    };
    // The escaped bytes are the UTF-8 form of the full-width question mark U+FF1F, the same
    // character that page Three has in its title.
    const Row rows[] = {
        { "How to free up storage space quickly?", "ZKQuestionOneEsmoViewController" },
        { "Why didn't the storage space increase after deleting the original video?", "ZKQuestionTwoEsmoViewController" },
        { "How to Reduce video File Size Without Losing Quality\xEF\xBC\x9F", "ZKQuestionThreeEsmoViewController" },
        { "Need to specify an output format, codec, etc.?", "ZKQuestionFourEsmoViewController" },
    };
    // An assertion, not an expectation, because the loop below relies on these four rows being
    // there.
    ASSERT_EQ(table->numberOfRowsInSection(0), 4);
    for (int64_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(rows[row].question);
        auto cell = table->cellForRowAtIndexPath(tov::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), rows[row].question);
        EXPECT_EQ(cell->accessoryType(), tov::TableViewCellAccessoryType::DisclosureIndicator);
        EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(tov::IndexPath::forRow(row, 0)).height(), 70);
        // settle() has to come before the checks, so that the push and the deselection are done
        // when the stack and the table are read.
        driver->tap(*cell);
        settle();
        // Two controllers are the list and one page, so the tap pushed exactly one.
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_EQ(navigation->topViewController()->className(), rows[row].pageClass);
        EXPECT_FALSE(table->indexPathForSelectedRow()) << "the row is deselected";
        // Returns to the list alone, so that the size check for the next row starts from the same
        // stack.
        navigation->popViewController(false);
        settle();
    }
}

// Neither page is put on screen here; the element accessors make the labels and pictures without
// the view having been loaded.
TEST_F(HelpPages, PageTwoIsPageOneUnderAnotherTitle)
{
    auto one = ZKQuestionOneEsmoViewController::create();
    auto two = ZKQuestionTwoEsmoViewController::create();
    EXPECT_EQ(one->titleLabel()->text(), "How to free up storage space quickly?");
    EXPECT_EQ(two->titleLabel()->text(), "Why didn't the storage space increase after deleting the original video?");
    EXPECT_EQ(one->oneLabel()->text(), two->oneLabel()->text());
    // Two missing pictures would also compare equal, which is why a later check requires page
    // One's pictures to exist.
    EXPECT_EQ(one->oneImageView()->image(), two->oneImageView()->image());
    EXPECT_EQ(one->twoImageView()->image(), two->twoImageView()->image());
    EXPECT_TRUE(one->oneImageView()->image() && one->twoImageView()->image()) << "both guide pictures are resources";
    EXPECT_TRUE(one->title().empty() && two->title().empty()) << "no navigation-bar title";
}

// Shows pages at several widths and compares their frames with positions worked out from the row's
// numbers and the independent measures above. The switch checks what is particular to a page and
// leaves its last bottom edge and scroll view for the shared checks at the end.
TEST_F(HelpPages, PagesAreLaidOutByTheFramesOfTheLayoutTable)
{
    enum class Page { One,
        Three,
        Four,
        FreeUp };
    struct Case {
        const char* name;
        Page page;
        double width;
        bool tablet;
        // Where the picture stands and how wide it is (page Four's and One's first).
        double imageX;
        double imageWidth;
    };
    // The widths lie on both sides of the picture cap: 390 - 80 gives 310, while 500 - 80 = 420 is
    // cut to 350 on pages One and Three but kept on page Four. On the tablet page Four's picture
    // is 500 wide and centred, (1024 - 500) / 2 = 262. The FreeUp case does not read its last two
    // numbers.
    const Case cases[] = {
        { "One, phone", Page::One, 390, false, 40, 310 },
        { "One, 500 wide", Page::One, 500, false, 40, 350 },
        { "Three, phone", Page::Three, 390, false, 40, 310 },
        { "Three, 500 wide", Page::Three, 500, false, 40, 350 },
        { "Four, phone", Page::Four, 390, false, 40, 310 },
        { "Four, 500 wide", Page::Four, 500, false, 40, 420 },
        { "Four, tablet", Page::Four, 1024, true, 262, 500 },
        { "FreeUp, phone", Page::FreeUp, 390, false, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is configured before the page is made, so the page meets the right kind of
        // device from the start.
        tov::Screen::main().configure(c.tablet ? tov::Screen::tablet() : tov::Screen::phone());
        const tov::Size size { c.width, c.tablet ? 1366.0 : 844.0 };
        double bottom = 0;
        std::shared_ptr<tov::ScrollView> scroll;
        switch (c.page) {
        case Page::One: {
            auto page = ZKQuestionOneEsmoViewController::create();
            showInNavigation(page, size);
            scroll = page->scrollView();
            const double textBottom = expectHeading(*page->titleLabel(), *page->lineView(), page->oneLabel().get(), c.width);
            // Expected positions build on the actual frame of the element above, so a wrong gap is
            // reported at its own element and does not repeat further down.
            expectFrame(*page->oneImageView(), c.imageX, textBottom + 10, c.imageWidth, imageHeight(*page->oneImageView(), c.imageWidth), "image 1");
            expectFrame(*page->twoImageView(), c.imageX, page->oneImageView()->frame().maxY() + 18, c.imageWidth,
                imageHeight(*page->twoImageView(), c.imageWidth), "image 2");
            bottom = page->twoImageView()->frame().maxY();
            break;
        }
        case Page::Three: {
            auto page = ZKQuestionThreeEsmoViewController::create();
            showInNavigation(page, size);
            scroll = page->scrollView();
            const double textBottom = expectHeading(*page->titleLabel(), *page->lineView(), page->oneLabel().get(), c.width);
            expectFrame(*page->oneImageView(), c.imageX, textBottom + 10, c.imageWidth, imageHeight(*page->oneImageView(), c.imageWidth), "image");
            expectFrame(*page->twoLabel(), 16, page->oneImageView()->frame().maxY() + 10, c.width - 32,
                textHeight(*page->twoLabel(), c.width - 32), "second text");
            bottom = page->twoLabel()->frame().maxY();
            break;
        }
        case Page::Four: {
            auto page = ZKQuestionFourEsmoViewController::create();
            showInNavigation(page, size);
            scroll = page->scrollView();
            const double textBottom = expectHeading(*page->titleLabel(), *page->lineView(), page->oneLabel().get(), c.width);
            // The second text starts 10 points above the first one's bottom, which takes back half
            // of the 20 points added to the first text's measured height.
            expectFrame(*page->twoLabel(), 16, textBottom - 10, c.width - 32, textHeight(*page->twoLabel(), c.width - 32), "second text");
            expectFrame(*page->twoImageView(), c.imageX, page->twoLabel()->frame().maxY() + 20, c.imageWidth,
                imageHeight(*page->twoImageView(), c.imageWidth), "image");
            // Centred at a fixed width: x is (390 - 260) / 2 = 65 on the phone and 382 on the
            // tablet.
            expectFrame(*page->downloadButton(), (c.width - 260) / 2, page->twoImageView()->frame().maxY() + 30, 260, 40, "button");
            EXPECT_DOUBLE_EQ(page->downloadButton()->frame().midX(), c.width / 2);
            bottom = page->downloadButton()->frame().maxY();
            break;
        }
        case Page::FreeUp: {
            auto page = ZKFreeUpEsmoViewController::create();
            showInNavigation(page, size);
            scroll = page->scrollView();
            double y = expectHeading(*page->titleLabel(), *page->lineView(), nullptr, c.width);
            // Runs the same rule down the three steps, with y carrying the bottom of the previous
            // one; the first step starts from the separator.
            for (const auto& step : { page->oneLabel(), page->twoLabel(), page->threeLabel() }) {
                expectFrame(*step, 16, y + 10, c.width - 32, textHeight(*step, c.width - 32), "step");
                y = step->frame().maxY();
            }
            bottom = y;
            break;
        }
        }
        EXPECT_DOUBLE_EQ(scroll->bounds().width(), c.width);
        // The pages share this rule: the content ends 20 points below the last element.
        EXPECT_DOUBLE_EQ(scroll->contentSize().height, bottom + 20);
        EXPECT_TRUE(settingstest::framesAreFinite(*scroll));
    }
}

// Covers pages One and Three with their first picture removed, then the height measure by itself.
// A division by a missing picture's size would show up as a frame that is not finite.
TEST_F(HelpPages, AMissingPictureTakesNoHeightAndTheNextElementFollowsDirectly)
{
    auto one = ZKQuestionOneEsmoViewController::create();
    // Cleared before the page is shown, so the first layout pass already runs without a picture.
    one->oneImageView()->setImage(nullptr);
    auto three = ZKQuestionThreeEsmoViewController::create();
    three->oneImageView()->setImage(nullptr);
    showInNavigation(one);
    EXPECT_DOUBLE_EQ(one->oneImageView()->frame().height(), 0);
    // Only the picture's height disappears; the gap above it and the gap below it both remain, 28
    // points in total.
    EXPECT_DOUBLE_EQ(one->twoImageView()->frame().minY(), one->oneLabel()->frame().maxY() + 10 + 18);
    EXPECT_TRUE(settingstest::framesAreFinite(*one->view()));
    push(three);
    EXPECT_DOUBLE_EQ(three->oneImageView()->frame().height(), 0);
    // Page Three has 10 points on either side of its picture, so 20 remain between the two texts.
    EXPECT_DOUBLE_EQ(three->twoLabel()->frame().minY(), three->oneLabel()->frame().maxY() + 10 + 10);
    EXPECT_TRUE(settingstest::framesAreFinite(*three->view()));

    // The toolkit cannot make a picture with a zero side, so the measure is checked on a
    // square one and on none.
    const uint8_t pixels[4] = { 0, 0, 0, 255 };
    auto square = tov::Image::fromPixels(1, 1, pixels, 4);
    ASSERT_FALSE(square.isError());
    auto view = tov::ImageView::create(square.value());
    // A square picture is as high as it is wide, so a width of 310 must give 310.
    EXPECT_DOUBLE_EQ(ZKHelpPageEsmoLayout::heightForImage(*view, 310), 310);
    view->setImage(nullptr);
    EXPECT_EQ(ZKHelpPageEsmoLayout::heightForImage(*view, 310), 0);
}

// Takes the banner away and brings it back, checking after each step where the content ends: at
// the banner's top while there is one, at the safe area's bottom while there is none.
TEST_F(HelpPages, TheScrollViewAndTheListEndAtTheBannerWhateverItReports)
{
    auto banner = tov::View::create({ 0, 0, 320, 50 });
    // Set before the screens are made, so the banner is available when they ask for one.
    strategy->banner = banner;
    // Factories rather than finished screens, so that a screen is made only when its turn comes.
    // Page Two inherits page One's banner handling and has no row of its own.
    std::vector<std::pair<const char*, std::function<std::shared_ptr<ZKBaseViewController>()>>> screens {
        { "list", [] { return ZKCommonQuestionEsmoViewController::create(); } },
        { "One", [] { return ZKQuestionOneEsmoViewController::create(); } },
        { "Three", [] { return ZKQuestionThreeEsmoViewController::create(); } },
        { "Four", [] { return ZKQuestionFourEsmoViewController::create(); } },
        { "FreeUp", [] { return ZKFreeUpEsmoViewController::create(); } },
    };
    for (const auto& [name, make] : screens) {
        SCOPED_TRACE(name);
        auto screen = make();
        showInNavigation(screen);
        // Relies on the scroll view or table being the first subview, in front of which nothing
        // else may be added to the view.
        auto content = screen->view()->subviews().front();
        // Worked out in window coordinates, like the other edges compared here, because the views
        // have different parents.
        const double safeBottom = inWindow(*screen->view()).maxY() - screen->view()->safeAreaInsets().bottom;
        // Forces the pending layout first: a changed constraint moves the frame only when layout
        // runs, and the old position would be read otherwise.
        auto contentBottom = [&] {
            window->layoutIfNeeded();
            return inWindow(*content).maxY();
        };
        ASSERT_TRUE(screen->bannerParentView());
        EXPECT_DOUBLE_EQ(contentBottom(), inWindow(*screen->bannerParentView()).minY());
        screen->tempRemoveBannerAd();
        EXPECT_DOUBLE_EQ(contentBottom(), safeBottom);
        screen->fetchAndShowBannerAdIfNeeded();
        ASSERT_TRUE(screen->bannerParentView());
        EXPECT_DOUBLE_EQ(contentBottom(), inWindow(*screen->bannerParentView()).minY());
        // The same edge stated as a number, from the banner's height of 50, so the check does not
        // rest on the banner view's own position alone.
        EXPECT_DOUBLE_EQ(contentBottom(), safeBottom - 50);
    }
}

// Places the page above the list, as in real use, so that closing the store can be told apart from
// leaving the page.
TEST_F(HelpPages, DownloadShowsTheCompanionAppInTheStoreAndClosingItReturnsToThePage)
{
    auto page = ZKQuestionFourEsmoViewController::create();
    showInNavigation(ZKCommonQuestionEsmoViewController::create());
    push(page);
    driver->tap(*page->downloadButton());
    settle();
    // The cast gives null both when nothing is presented and when it is some other controller, so
    // the assertion covers both.
    auto store = std::dynamic_pointer_cast<tov::StoreProductViewController>(page->presentedViewController());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->productIdentifier(), "1613840185");
    // The page must be the delegate, as it is the one told about the close button.
    EXPECT_EQ(store->delegate().get(), page.get());
    driver->advance(2);
    store->closeButtonClick();
    settle();
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_EQ(navigation->topViewController(), page);
    // Reachable again means that nothing of the store screen is left covering the button.
    EXPECT_TRUE(driver->isReachable(*page->downloadButton()));
}

TEST_F(HelpPages, TheFreeUpStepsBeginWithKeycapDigits)
{
    auto page = ZKFreeUpEsmoViewController::create();
    EXPECT_EQ(page->titleLabel()->text(), "How to free up storage space?");
    // The bytes after a digit are U+FE0F and U+20E3, which turn it into a keycap; the space before
    // the words comes after them.
    const std::pair<std::shared_ptr<tov::Label>, const char*> steps[] = {
        { page->oneLabel(), "1\xEF\xB8\x8F\xE2\x83\xA3 Select the larger video in the album" },
        { page->twoLabel(), "2\xEF\xB8\x8F\xE2\x83\xA3 Compress video, save compressed video" },
        { page->threeLabel(), "3\xEF\xB8\x8F\xE2\x83\xA3 Delete the original video, then select the video in the 'Recently Deleted' album to delete again" },
    };
    for (const auto& [label, text] : steps)
        EXPECT_EQ(label->text(), text);
}

namespace {

// Writes the screenshot where TOVANIQUE_SCREENSHOT_DIR says (to look at), if set.
void keep(const tov::Snapshot& shot, const std::string& name)
{
    // getenv gives null when the variable is unset, and nothing is written then. The write's
    // result is dropped on purpose, so a folder that cannot be written to does not fail a test.
    if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR"))
        (void)shot.writePNG(std::string(folder) + "/" + name + ".png");
}

}

// Samples single pixels instead of comparing whole pictures, so it checks a few colours at
// positions taken from the laid-out frames.
TEST_F(HelpPages, ScreenshotsOfTheFreeUpPageAndOfPageFourOnAPhoneAndATablet)
{
    {
        auto page = ZKFreeUpEsmoViewController::create();
        showInNavigation(page);
        auto shot = driver->screenshot(1);
        // Must stop the test here, because value() is used right after and an error has none.
        ASSERT_FALSE(shot.isError()) << shot.error().toString();
        keep(*shot.value(), "help-freeup-phone");
        const tov::Rect line = inWindow(*page->lineView());
        // x = 8 lies inside the 16 point text margin, so no letter can fall on the sampled point.
        EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ 8, line.midY() + 60 }), tov::Color::white()));
        // The separator under the title is darker than the page.
        EXPECT_FALSE(settingstest::near(shot.value()->colorAt({ line.midX(), line.minY() + 0.25 }), tov::Color::white(), 0.05));
    }
    for (bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        tov::Screen::main().configure(tablet ? tov::Screen::tablet() : tov::Screen::phone());
        auto page = ZKQuestionFourEsmoViewController::create();
        showInNavigation(page, tablet ? tov::Size { 1024, 1366 } : tov::Size { 390, 844 });
        auto shot = driver->screenshot(1);
        ASSERT_FALSE(shot.isError()) << shot.error().toString();
        keep(*shot.value(), tablet ? "help-four-tablet" : "help-four-phone");
        const tov::Rect image = inWindow(*page->twoImageView());
        const tov::Rect button = inWindow(*page->downloadButton());
        // The button can end below the window's lower edge, where the screenshot has no pixels to
        // sample.
        if (button.maxY() < window->bounds().maxY()) {
            // The button's blue, beside its title.
            EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ button.minX() + 12, button.midY() }), page->view()->tintColor()));
        }
        // The picture's violet corner, inside its rounded border; white left of it.
        EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ image.minX() + 12, image.minY() + 12 }), tov::Color(0x5E / 255.0, 0x5C / 255.0, 0xE6 / 255.0), 0.06));
        // The picture starts at x = 40 on the phone and 262 on the tablet, so 10 points to its
        // left is still empty page.
        EXPECT_TRUE(settingstest::near(shot.value()->colorAt({ image.minX() - 10, image.midY() }), tov::Color::white()));
    }
}
