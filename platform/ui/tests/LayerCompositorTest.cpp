// Retained rendering: frames drawn into a frame buffer by a LayerCompositor match the
// reference renderer's picture of the same moment, while layers draw their content
// only when it changed: a text change redraws that label alone, a scroll or a
// hidden-then-shown view redraws nothing already drawn, a still screen draws nothing.

#include "platform/ui/LayerCompositor.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BackingStoreCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

using namespace tov;

namespace {

constexpr double kScale = 3;

// A window and a host's compositor drawing its frames at scale 3.
class Frames {
public:
    explicit Frames(LayerCompositor::Placement placement = LayerCompositor::Placement::Exact, Size size = { 200, 300 })
        : window(Window::create(Rect({ 0, 0 }, size)))
        , compositor(placement)
    {
        window->setBackgroundColor(Color::white());
    }

    // Draws one frame and returns the region of pixels that changed. The result is a reference, so
    // a test that needs it after a later frame takes a copy.
    const PixelRegion& frame()
    {
        // Pending view updates have to reach the layers first, because the compositor is given
        // only the layer tree.
        window->updateIfNeeded();
        cairo_matrix_t toPixels;
        cairo_matrix_init_scale(&toPixels, kScale, kScale);
        const Size size = window->bounds().size;
        // The default window of 200 x 300 points gives a frame of 600 x 900 pixels.
        return compositor.renderFrame(*window->layer(), toPixels, static_cast<int>(size.width * kScale), static_cast<int>(size.height * kScale));
    }

    // Empty when the frame buffer is within one code value of the reference picture.
    std::string differenceFromReference()
    {
        auto reference = HeadlessHost::render(*window, kScale, HeadlessHost::Renderer::Reference);
        // The error's text is returned as the difference, so a failed reference drawing does not
        // pass for a match.
        if (reference.isError())
            return reference.error().toString();
        cairo_surface_t* a = compositor.frameBuffer();
        cairo_surface_t* b = reference.value()->surface();
        // Cairo requires a flush before the pixels of a surface are read directly.
        cairo_surface_flush(a);
        cairo_surface_flush(b);
        const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
        // The loop below walks both surfaces with one width and height, so they must agree before
        // any byte is read.
        if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b))
            return "the pictures differ in size";
        int count = 0, worst = 0, firstX = 0, firstY = 0;
        for (int y = 0; y < h; ++y) {
            // Each surface uses its own stride, since rows may be padded differently.
            const unsigned char* ra = cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a);
            const unsigned char* rb = cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b);
            // Walks bytes, four to a pixel, so a single wrong pixel can add up to four to the
            // count.
            for (int x = 0; x < w * 4; ++x) {
                const int d = std::abs(ra[x] - rb[x]);
                // A difference of one comes from rounding and is accepted.
                if (d <= 1)
                    continue;
                if (count++ == 0) {
                    firstX = x / 4;
                    firstY = y;
                }
                worst = std::max(worst, d);
            }
        }
        if (!count)
            return {};
        // With this variable set, both pictures are saved for each comparison that finds a
        // difference, including one that a test expects.
        if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR")) {
            // Static, so the numbering goes on through the whole run and a later failure does not
            // overwrite the pictures of an earlier one.
            static int failure = 0;
            const std::string base = std::string(folder) + "/compositor-" + std::to_string(++failure);
            cairo_surface_write_to_png(a, (base + "-frame.png").c_str());
            cairo_surface_write_to_png(b, (base + "-reference.png").c_str());
        }
        std::ostringstream out;
        out << count << " channel values differ (up to " << worst << "), the first at pixel " << firstX << ", " << firstY;
        return out.str();
    }

    // How often each layer of the window drew its content so far.
    std::map<const Layer*, uint64_t> displayCounts() const
    {
        std::map<const Layer*, uint64_t> counts;
        // A std::function is used because the lambda has to call itself by name for the sublayers.
        std::function<void(const Layer&)> visit = [&](const Layer& layer) {
            counts[&layer] = layer.displayCount();
            for (const auto& sub : layer.sublayers())
                visit(*sub);
        };
        visit(*window->layer());
        return counts;
    }

    // The layers drawn before the snapshot of counts that were drawn again since.
    std::vector<const Layer*> redrawnSince(const std::map<const Layer*, uint64_t>& before) const
    {
        std::vector<const Layer*> redrawn;
        // Goes through the layers in the window now, so a layer that was removed since the
        // snapshot is not reported.
        for (const auto& [layer, count] : displayCounts()) {
            auto it = before.find(layer);
            // A first drawing is not a redraw: a layer that goes from 0 to 1 is left out, as is
            // one added after the snapshot, while one that goes from 1 to 2 is listed.
            if (it != before.end() && it->second > 0 && it->second != count)
                redrawn.push_back(layer);
        }
        return redrawn;
    }

    // Declared before the compositor, so it is created first and released last.
    std::shared_ptr<Window> window;
    LayerCompositor compositor;
};

// The background is clear unless given, so the tests can mix labels that cover what is behind them
// with labels that let it through.
std::shared_ptr<Label> makeLabel(const Rect& frame, const std::string& text, const Color& background = Color::clear())
{
    auto label = Label::create(frame);
    label->setText(text);
    label->setBackgroundColor(background);
    return label;
}

std::shared_ptr<Image> checkerImage(int side, double scale)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * side + x) * 4];
            // The squares are 4 pixels wide: x 0 to 3 is dark and x 4 to 7 light in the first row
            // of squares, and the next row starts light. The uneven pattern makes a shift of a
            // pixel visible in the comparison.
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = dark ? 40 : 220;
            p[1] = dark ? 90 : 200;
            p[2] = dark ? 160 : 30;
            p[3] = 255;
        }
    }
    return Image::fromPixels(side, side, pixels.data(), side * 4, scale).releaseValue();
}

}

TEST(LayerCompositor, ATextChangeRedrawsOnlyThatLabelAndDamagesOnlyItsPixels)
{
    Frames f;
    auto title = makeLabel(Rect(10, 10, 180, 30), "Title", Color::fromWhite(0.9));
    auto detail = makeLabel(Rect(10, 50, 180, 30), "Detail");
    auto button = Button::create(Rect(10, 100, 100, 44));
    button->setTitle("Press", ControlStateNormal);
    button->setTintColor(Color::blue());
    auto image = ImageView::create(Rect(10, 160, 64, 64));
    image->setImage(checkerImage(96, 3));
    for (auto view : std::initializer_list<std::shared_ptr<View>> { title, detail, button, image })
        f.window->addSubview(view);
    f.frame();
    EXPECT_EQ(f.differenceFromReference(), "");

    // Taken after the first frame, when the visible layers have been drawn once, so a second
    // drawing shows up as a change.
    const auto before = f.displayCounts();
    detail->setText("Changed detail");
    // Kept as a copy, because more frames are drawn while it is in scope.
    const PixelRegion damage = f.frame();
    EXPECT_EQ(f.redrawnSince(before), std::vector<const Layer*> { detail->layer().get() });
    const Rect box = detail->frame();
    // The label's frame in pixels is 540 x 90 at (30, 150). The damage may be smaller, as when
    // only the glyphs' area changes, but must not reach outside.
    EXPECT_TRUE(PixelRegion(PixelRect { static_cast<int>(box.minX() * kScale), static_cast<int>(box.minY() * kScale),
                                static_cast<int>(box.width() * kScale), static_cast<int>(box.height() * kScale) })
                    .contains(damage.extents()));
    EXPECT_EQ(f.differenceFromReference(), "");

    // Setting the same text again draws nothing.
    const auto again = f.displayCounts();
    detail->setText("Changed detail");
    EXPECT_TRUE(f.frame().isEmpty());
    EXPECT_TRUE(f.redrawnSince(again).empty());
}

TEST(LayerCompositor, AStillScreenDrawsNothing)
{
    Frames f;
    f.window->addSubview(makeLabel(Rect(10, 10, 180, 30), "Still", Color::yellow()));
    // The first frame has to report damage, or the empty region expected next would mean nothing.
    EXPECT_FALSE(f.frame().isEmpty());
    EXPECT_TRUE(f.frame().isEmpty());
    // An empty region alone could hide wasted work, so the counters must also show that no content
    // was drawn and nothing was composed.
    EXPECT_EQ(f.compositor.lastFrameStats().displays, 0u);
    EXPECT_EQ(f.compositor.lastFrameStats().drawnSteps, 0u);
}

TEST(LayerCompositor, AScrollRedrawsNothingAlreadyDrawn)
{
    for (auto placement : { LayerCompositor::Placement::Exact, LayerCompositor::Placement::Nearest }) {
        SCOPED_TRACE(placement == LayerCompositor::Placement::Exact ? "exact" : "nearest");
        Frames f(placement);
        auto scroll = ScrollView::create(Rect(0, 20, 200, 260));
        scroll->setBackgroundColor(Color::fromWhite(0.95));
        scroll->setClipsToBounds(true);
        std::vector<std::shared_ptr<Label>> rows;
        for (int i = 0; i < 40; ++i) {
            // Rows start 40 points apart and are 36 high, and every other one has a clear
            // background, so both the gaps and the text let the scroll view's own background
            // through.
            rows.push_back(makeLabel(Rect(8, i * 40.0, 184, 36), "Row " + std::to_string(i), i % 2 ? Color::clear() : Color::fromWhite(0.85)));
            scroll->addSubview(rows.back());
        }
        scroll->setContentSize({ 200, 1600 });
        f.window->addSubview(scroll);
        f.frame();
        const auto before = f.displayCounts();

        // 100 points are 300 whole pixels: the rows already drawn are only moved.
        scroll->setContentOffset({ 0, 100 });
        f.frame();
        for (const auto& row : rows) {
            // Rows below the visible part have not been drawn yet and may be drawn now; the rule
            // holds for those that already were.
            if (before.at(row->layer().get()) > 0) {
                EXPECT_EQ(row->layer()->displayCount(), before.at(row->layer().get())) << row->text();
            }
        }
        // Row 8 starts at 320, beyond the 260 points visible at first. After scrolling by 100 it
        // sits at 220 to 256 and is in view.
        EXPECT_EQ(rows[8]->layer()->displayCount(), 1u) << "a row scrolled into view is drawn once";
        EXPECT_EQ(f.differenceFromReference(), "");
        EXPECT_FALSE(f.compositor.needsAnotherFrame());

        // Half a point is a pixel and a half.
        const auto moved = f.displayCounts();
        // The offset is now 301.5 pixels, so drawings made for whole pixels no longer fit exactly.
        scroll->setContentOffset({ 0, 100.5 });
        f.frame();
        if (placement == LayerCompositor::Placement::Exact) {
            // Exact placement has to be right in the very frame of the move, with no later frame
            // to correct it. The checks after this are for nearest placement.
            EXPECT_EQ(f.differenceFromReference(), "");
            continue;
        }
        // Placed at the nearest pixel while it moves; drawn exactly once it stops.
        EXPECT_TRUE(f.redrawnSince(moved).empty());
        // The compositor has to ask for the correcting frame itself, since nothing else changes
        // once the scroll has stopped.
        EXPECT_TRUE(f.compositor.needsAnotherFrame());
        // The offset is the same as in the frame before, which is how the compositor can tell that
        // the movement has ended.
        f.frame();
        EXPECT_FALSE(f.redrawnSince(moved).empty());
        EXPECT_FALSE(f.compositor.needsAnotherFrame());
        EXPECT_EQ(f.differenceFromReference(), "");
        // After the correction the screen is still, so no further work may follow.
        EXPECT_TRUE(f.frame().isEmpty());
    }
}

TEST(LayerCompositor, AHiddenThenShownViewIsNotRedrawn)
{
    Frames f;
    auto label = makeLabel(Rect(10, 10, 180, 30), "Peekaboo", Color::cyan());
    auto faded = makeLabel(Rect(10, 60, 180, 30), "Faded");
    f.window->addSubview(label);
    f.window->addSubview(faded);
    f.frame();
    const auto before = f.displayCounts();
    label->setHidden(true);
    faded->setAlpha(0.4);
    // This frame is needed in between: without it the changes would be undone before the
    // compositor had seen them.
    f.frame();
    EXPECT_EQ(f.differenceFromReference(), "");
    label->setHidden(false);
    faded->setAlpha(1);
    f.frame();
    EXPECT_EQ(f.differenceFromReference(), "");
    // Hiding and fading change how a drawing is put on screen, not the drawing, so the kept one
    // must serve in all three frames.
    EXPECT_TRUE(f.redrawnSince(before).empty());
}

TEST(LayerCompositor, IncrementalFramesMatchTheReferenceThroughEveryKindOfChange)
{
    Frames f;
    auto back = View::create(Rect(20, 20, 120, 120));
    back->setBackgroundColor(Color::red());
    auto front = makeLabel(Rect(60, 60, 120, 80), "Front", Color::fromWhite(0.8));
    auto card = View::create(Rect(30, 160, 140, 100));
    card->setBackgroundColor(Color::green());
    card->layer()->setCornerRadius(12);
    card->setClipsToBounds(true);
    // Starts 10 points left of the card and reaches past its edge, so the card's clip has
    // something to cut.
    auto inside = makeLabel(Rect(-10, 40, 100, 40), "Clipped text", Color::orange());
    card->addSubview(inside);
    auto shape = ShapeLayer::create();
    shape->setPath(BezierPath::ovalInRect(Rect(0, 0, 60, 40)));
    shape->setFillColor(Color::clear());
    shape->setStrokeColor(Color::blue());
    shape->setLineWidth(5);
    shape->setFrame(Rect(120, 10, 60, 40));
    auto gradient = GradientLayer::create();
    gradient->setColors({ Color::yellow(), Color::purple() });
    gradient->setFrame(Rect(140, 120, 50, 30));
    f.window->addSubview(back);
    f.window->addSubview(front);
    f.window->addSubview(card);
    // These two layers have no view and hang directly from the window's layer, which tests changes
    // that no view passes on.
    f.window->layer()->addSublayer(shape);
    f.window->layer()->addSublayer(gradient);
    f.frame();
    // Stops here if the first picture is already wrong, since every later comparison would then
    // fail for that same reason.
    ASSERT_EQ(f.differenceFromReference(), "");

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The changes build on each other, so their order matters: undoing the rotation needs the
    // rotation before it, and the removal comes after the last change to that label. The second
    // one moves the label's left edge to 60.2 points, which is 180.6 pixels, between two pixels.
    const std::vector<Change> changes {
        { "move by whole points", [&] { back->setFrame(Rect(30, 30, 120, 120)); } },
        { "move by a part of a pixel", [&] { front->setCenter({ 120.2, 100.7 }); } },
        { "background", [&] { back->setBackgroundColor(Color::magenta()); } },
        { "bring to front", [&] { f.window->bringSubviewToFront(back.get()); } },
        { "send to back", [&] { f.window->sendSubviewToBack(back.get()); } },
        { "corner radius", [&] { back->layer()->setCornerRadius(20); } },
        { "border", [&] {
             front->layer()->setBorderWidth(3);
             front->layer()->setBorderColor(Color::black());
         } },
        { "shadow", [&] {
             card->layer()->setShadowOpacity(0.5);
             card->layer()->setShadowRadius(6);
         } },
        { "group opacity", [&] { card->setAlpha(0.5); } },
        { "size", [&] { front->setFrame(Rect(50, 70, 140, 60)); } },
        { "content scrolled in its clip", [&] { inside->setFrame(Rect(20, 30, 100, 40)); } },
        { "rotation", [&] { front->setTransform(AffineTransform::makeRotation(0.3)); } },
        { "rotation undone", [&] { front->setTransform(AffineTransform()); } },
        { "stroke end", [&] { shape->setStrokeEnd(0.6); } },
        { "path", [&] { shape->setPath(BezierPath::rect(Rect(5, 5, 50, 30))); } },
        { "gradient", [&] { gradient->setColors({ Color::cyan(), Color::black() }); } },
        { "mask", [&] {
             // The oval has the size of the view it masks, so it cuts off the corners and leaves
             // the middle visible.
             auto mask = ShapeLayer::create();
             mask->setPath(BezierPath::ovalInRect(Rect(0, 0, 120, 120)));
             back->layer()->setMask(mask);
         } },
        { "removed", [&] { front->removeFromSuperview(); } },
        { "added", [&] { f.window->addSubview(makeLabel(Rect(5, 5, 90, 20), "New", Color::white())); } },
        { "hidden", [&] { card->setHidden(true); } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        // One frame follows each change, so the compositor repairs a picture that already exists
        // and leftovers of the former state would remain visible.
        f.frame();
        EXPECT_EQ(f.differenceFromReference(), "");
    }
}

TEST(LayerCompositor, ViewsThatDrawFromTheirStateRedrawWhenItChanges)
{
    Frames f(LayerCompositor::Placement::Exact, { 320, 420 });
    auto toggle = Switch::create(Rect(10, 10, 51, 31));
    auto segments = SegmentedControl::create({ "One", "Two", "Three" }, Rect(10, 50, 300, 32));
    auto slider = Slider::create(Rect(10, 90, 300, 30));
    auto pages = PageControl::create(Rect(10, 130, 300, 26));
    pages->setNumberOfPages(5);
    auto spinner = ActivityIndicatorView::create();
    spinner->setFrame(Rect(10, 160, 40, 40));
    // This view only passes its tint down: the image view inside sets none and has to follow its
    // superview's.
    auto tinted = View::create(Rect(60, 160, 250, 60));
    auto glyph = ImageView::create(Rect(0, 0, 48, 48));
    // 48 pixels at scale 3 are 16 points, so the image is also scaled up inside its 48 point view.
    glyph->setImage(checkerImage(48, 3));
    glyph->setRenderingMode(ImageRenderingMode::AlwaysTemplate);
    tinted->addSubview(glyph);
    auto field = TextField::create(Rect(10, 230, 300, 34));
    field->setPlaceholder("Name");
    auto info = Button::buttonWithType(ButtonType::DetailDisclosure);
    info->setFrame(Rect(10, 280, 44, 44));
    for (auto view : std::initializer_list<std::shared_ptr<View>> { toggle, segments, slider, pages, spinner, tinted, field, info })
        f.window->addSubview(view);
    f.frame();
    ASSERT_EQ(f.differenceFromReference(), "");

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // Several of these are written as plain assignments and not as setter calls. They must still
    // cause a redraw, or the old colour would stay on the screen. The last one sets a tint on the
    // window, and the button has to pick it up from there.
    const std::vector<Change> changes {
        { "switch on", [&] { toggle->setOn(true); } },
        { "switch tint", [&] { toggle->onTintColor = Color::orange(); } },
        { "switch disabled", [&] { toggle->setEnabled(false); } },
        { "segment selected", [&] { segments->setSelectedSegmentIndex(2); } },
        { "segment colours", [&] { segments->selectedSegmentTintColor = Color::yellow(); } },
        { "slider value", [&] { slider->setValue(0.7f); } },
        { "slider colour", [&] { slider->minimumTrackTintColor = Color::red(); } },
        { "page", [&] { pages->setCurrentPage(3); } },
        { "page colour", [&] { pages->currentPageIndicatorTintColor = Color::black(); } },
        { "spinner colour", [&] { spinner->color = Color::red(); } },
        { "inherited tint", [&] { tinted->setTintColor(Color::green()); } },
        { "text", [&] { field->setText("Ada"); } },
        { "button tint from its superview", [&] { f.window->setTintColor(Color::purple()); } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        f.frame();
        EXPECT_EQ(f.differenceFromReference(), "");
    }
}

TEST(LayerCompositor, KeptDrawingsStayWithinTheBudgetAndAMemoryWarningEmptiesThem)
{
    // The cache is shared by every window in the process, so its budget and contents reach beyond
    // this test.
    auto& cache = BackingStoreCache::shared();
    Frames f;
    auto scroll = ScrollView::create(Rect(0, 0, 200, 300));
    // 200 lines at 30 points make 6000 points of content, twenty times the window's height, far
    // more than the budget below can hold.
    for (int i = 0; i < 200; ++i)
        scroll->addSubview(makeLabel(Rect(0, i * 30.0, 200, 28), "Line " + std::to_string(i), Color::fromWhite(0.9)));
    scroll->setContentSize({ 200, 6000 });
    f.window->addSubview(scroll);
    f.frame();
    // About two screens of this window's pixels.
    const size_t budget = static_cast<size_t>(200 * kScale * 300 * kScale * 4 * 2);
    cache.setBudget(budget);
    // Moves by half a window at a time, so each frame keeps some lines and brings in new ones. The
    // budget is checked after each frame and not only at the end.
    for (double y = 0; y < 5700; y += 150) {
        scroll->setContentOffset({ 0, y });
        f.frame();
        EXPECT_LE(cache.bytesInUse(), budget) << "at " << y;
    }
    EXPECT_EQ(f.differenceFromReference(), "");

    cache.purge();
    EXPECT_EQ(cache.bytesInUse(), 0u);
    EXPECT_EQ(cache.pooledBytes(), 0u);
    // Nothing in the window changed, so a plain frame would draw nothing and the comparison would
    // see the old frame buffer. Invalidating forces the picture to be built again from empty
    // storage.
    f.compositor.invalidate();
    f.frame();
    EXPECT_EQ(f.differenceFromReference(), "");
    // Replaces the small budget set above, so it does not carry over to tests that run later in
    // the same process.
    cache.setBudget(0);
}

namespace {

class Rows : public TableViewDataSource {
public:
    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t) override { return 500; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifierForIndexPath("row", path);
        // A reused cell still has the text of its former row, so the text is set on each call.
        cell->textLabel()->setText("Row " + std::to_string(path.row));
        return cell;
    }
};

}

TEST(LayerCompositor, ReusedCellsReuseTheirSurfaces)
{
    Frames f;
    auto rows = std::make_shared<Rows>();
    auto table = TableView::create(Rect(0, 0, 200, 300));
    // Called with the identifier when the table needs a new cell; cells that scrolled away are to
    // be used again in place of new ones.
    table->registerCellFactory("row", [](const std::string& id) { return TableViewCell::create(TableViewCellStyle::Default, id); });
    table->setDataSource(rows);
    f.window->addSubview(table);
    f.frame();
    // Moves the table through many rows before counting starts, so that surfaces made while it
    // fills its set of cells are not charged to the measured part.
    for (double y = 0; y < 3000; y += 44 * 3)
        table->setContentOffset({ 0, y });
    f.frame();
    const uint64_t made = BackingStoreCache::shared().surfacesCreated();
    // Each step is 132 points, three rows if a row is 44 high. The loop makes 129 steps, which
    // brings in close to 400 rows.
    for (double y = 3000; y < 20000; y += 44 * 3) {
        table->setContentOffset({ 0, y });
        f.frame();
    }
    // Scrolling through hundreds of rows draws them into the surfaces of the cells
    // that left, not into new ones.
    EXPECT_LE(BackingStoreCache::shared().surfacesCreated() - made, 4u);
    EXPECT_EQ(f.differenceFromReference(), "");
}

TEST(LayerCompositor, ChangedContentPastTheFramesBudgetShowsItsLastDrawingOneFrameMore)
{
    Frames f(LayerCompositor::Placement::Nearest);
    std::vector<std::shared_ptr<Label>> labels;
    for (int i = 0; i < 4; ++i) {
        labels.push_back(makeLabel(Rect(10, 10 + i * 40.0, 180, 30), "Old " + std::to_string(i), Color::fromWhite(0.9)));
        f.window->addSubview(labels.back());
    }
    // Gives each label a drawing with its old text, which is what it shows while it waits.
    f.frame();
    // No time at all: one layer draws per frame, the others wait with their old text.
    f.compositor.setDisplayBudget(0);
    for (const auto& label : labels)
        label->setText("New " + label->text());
    // This count covers layers everywhere, so it is read right before the measured frames, and
    // only this window draws until the loop ends.
    const uint64_t before = Layer::totalDisplayCount();
    int frames = 0;
    do {
        f.frame();
        ++frames;
        // Exactly one drawing per frame: fewer would mean that a spent budget stops progress, more
        // that the budget is ignored.
        EXPECT_EQ(Layer::totalDisplayCount() - before, static_cast<uint64_t>(frames)) << "frame " << frames;
        if (frames == 1) {
            EXPECT_TRUE(f.compositor.needsAnotherFrame());
            EXPECT_NE(f.differenceFromReference(), "") << "three labels still show their old text";
        }
    } while (f.compositor.needsAnotherFrame() && frames < 10);
    // Four changed labels at one per frame take four frames, and the fourth must no longer ask for
    // another.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(f.differenceFromReference(), "");
}
