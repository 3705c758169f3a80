/*
 * Checks the values that timed animations give and the pixels that a captured layer tree draws at
 * a given time. The animation tests ask an animation, or a layer under a ClockLayer, for its
 * value; the snapshot tests capture a tree, render it into a Picture and then count or compare
 * pixels. ClockLayer supplies the time for live reads, whereas a snapshot is told its time on each
 * render. Picture rows count from the top, but a root's y axis points up unless it is flipped, so
 * the expected rows depend on that flag.
 */
#include "platform/ui/LayerTreeSnapshot.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MediaAnimation.h"
#include "platform/ui/TextLayer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>

using namespace tov;

namespace {

// A layer standing in for a synchronized layer: its tree follows a settable time.
class ClockLayer : public Layer {
public:
    static std::shared_ptr<ClockLayer> create() { return std::shared_ptr<ClockLayer>(new ClockLayer()); }
    std::optional<double> mediaTime() const override { return time; }
    // While this is empty the layers below show their model values. It is a plain field, so
    // setting it notifies no layer; the new time takes effect when a presentation value is next
    // read.
    std::optional<double> time;
};

// A pixel buffer with four bytes per pixel and no padding between rows. It starts out all zero, so
// a non-zero alpha marks where something was drawn.
struct Picture {
    int width;
    int height;
    std::vector<uint8_t> pixels;

    Picture(int w, int h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * size_t(h) * 4, 0)
    {
    }
    // Borrows the pixels, so the Picture has to outlive any render into the view.
    PixelsView view() { return { pixels.data(), width, height, width * 4 }; }
    // B, G, R, A.
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    // Goes by alpha alone, so opaque black counts as lit. A pixel covered by half or less, alpha
    // 128 at most, does not, which keeps faint edge pixels out of the counts.
    bool lit(int x, int y) const { return at(x, y)[3] > 128; }
    // How many pixels of row y are lit, and the first and last.
    int litInRow(int y) const
    {
        int n = 0;
        for (int x = 0; x < width; ++x)
            n += lit(x, y);
        return n;
    }
    int litInColumn(int x) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            n += lit(x, y);
        return n;
    }
};

// A width or height of 0 stands for the root's own size, cut to whole pixels. The tree is captured
// anew on each call, so changes made between two calls do show. The empty last argument means
// there is no placeholder frame.
Picture render(const Layer& root, double time = 0, int width = 0, int height = 0)
{
    Picture picture(width ? width : int(root.bounds().size.width), height ? height : int(root.bounds().size.height));
    LayerTreeSnapshot::capture(root)->render(picture.view(), time, {});
    return picture;
}

// An image whose left half is red and right half blue, top row green (to see
// mirroring and turning).
std::shared_ptr<Image> markedImage(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // The band is a quarter of the height: in a 40-row image rows 0 to 9 are green, and
            // the red and blue halves begin at row 10.
            bool top = y < height / 4;
            p[0] = (!top && x >= width / 2) ? 255 : 0;
            p[1] = top ? 255 : 0;
            p[2] = (!top && x < width / 2) ? 255 : 0;
            p[3] = 255;
        }
    }
    return Image::fromPixels(width, height, pixels.data(), width * 4).releaseValue();
}

// With flipped set, y runs down from the top-left corner and matches the rows of a Picture;
// otherwise it runs up from the bottom-left.
std::shared_ptr<Layer> rootOf(double width, double height, bool flipped)
{
    auto root = Layer::create();
    root->setFrame(Rect(0, 0, width, height));
    root->setGeometryFlipped(flipped);
    return root;
}

} // namespace

TEST(MediaAnimation, KeyframesFollowTheirKeyTimesAndTheModelShowsOutsideTheSpan)
{
    auto fade = MediaAnimation::keyframe(kMediaAnimationKeyPathOpacity, { 0, 1, 1, 0 }, { 0, 0.25, 0.75, 1 });
    fade->beginTime = 2;
    // Key times are fractions of the duration, so 0, 0.25, 0.75 and 1 fall at 2, 4, 8 and 10
    // seconds. Halfway up the first slope, at 3, the value is 0.5, and likewise at 9 on the way
    // down. The end itself is excluded: at 10 there is no value.
    fade->duration = 8;
    struct Case {
        double time;
        std::optional<double> expected;
    } cases[] = { { 1.9, std::nullopt }, { 2, 0 }, { 3, 0.5 }, { 4, 1 }, { 8, 1 }, { 9, 0.5 }, { 10, std::nullopt } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        auto value = fade->valueAt(c.time, 0.7);
        // Stops here on a mismatch, because below the expected value is read without a check of
        // its own.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (value) {
            EXPECT_NEAR(*value, *c.expected, 1e-9);
        }
    }
}

TEST(MediaAnimation, BasicAnimationsRunFromTheModelEaseAndAutoreverse)
{
    auto pop = MediaAnimation::basic(kMediaAnimationKeyPathScale, 1.3);
    pop->beginTime = 1;
    pop->duration = 0.5;
    // The way back takes as long as the way out, so the span doubles: from 1, half a second each
    // way, to 2.
    pop->autoreverses = true;
    pop->timingFunction = MediaTimingFunction::EaseInEaseOut;
    EXPECT_DOUBLE_EQ(pop->activeEnd(), 2);
    // No start value was given, so the animation runs from the model's 1 to 1.3. The easing curve
    // is symmetric, so at half time it is halfway, at 1.15.
    EXPECT_NEAR(*pop->valueAt(1.25, 1), 1.15, 1e-6);
    EXPECT_NEAR(*pop->valueAt(1.5, 1), 1.3, 1e-9);
    EXPECT_NEAR(*pop->valueAt(1.75, 1), 1.15, 1e-6);
    // Eased: slower than linear near the start.
    EXPECT_LT(*pop->valueAt(1.1, 1), 1 + 0.3 * 0.2);
    EXPECT_FALSE(pop->valueAt(2, 1));
    // An invalid begin time (a title without a position) never acts.
    pop->beginTime = std::nan("");
    EXPECT_FALSE(pop->valueAt(1.5, 1));
}

TEST(Layer, MediaAnimationsFollowTheTreesMediaTimeAndThoseRemovedOnCompletionLeave)
{
    auto clock = ClockLayer::create();
    auto kept = Layer::create();
    auto dropped = Layer::create();
    clock->addSublayer(kept);
    clock->addSublayer(dropped);
    for (const auto& layer : { kept, dropped }) {
        auto fade = MediaAnimation::keyframe(kMediaAnimationKeyPathOpacity, { 0, 1 });
        fade->duration = 1;
        // The only difference between the two layers, so any later difference in opacity comes
        // from it.
        fade->removedOnCompletion = layer == dropped;
        layer->addMediaAnimation(fade);
    }
    // Without a media time the model shows.
    EXPECT_DOUBLE_EQ(kept->presentationOpacity(), 1);
    clock->time = 0.25;
    EXPECT_NEAR(kept->presentationOpacity(), 0.25, 1e-9);
    EXPECT_NEAR(dropped->presentationOpacity(), 0.25, 1e-9);
    // Past the end at 1, the next read drops the finished animation for good. That is why going
    // back to 0.5 below revives the fade of one layer but not of the other.
    clock->time = 1.5;
    EXPECT_DOUBLE_EQ(dropped->presentationOpacity(), 1);
    clock->time = 0.5;
    EXPECT_NEAR(kept->presentationOpacity(), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(dropped->presentationOpacity(), 1);
    EXPECT_TRUE(dropped->mediaAnimations().empty());

    // On screen a turn about y narrows the layer by its cosine.
    auto spin = MediaAnimation::basic(kMediaAnimationKeyPathRotationY, std::numbers::pi / 3, 0.0);
    spin->beginTime = 0;
    spin->duration = 1;
    kept->addMediaAnimation(spin);
    // Just short of the end, since at 1 the animation would no longer act. The angle is then
    // almost 60 degrees, whose cosine 0.5 shows in a, while d stays 1 because a turn about y
    // leaves heights alone.
    clock->time = 0.999999;
    EXPECT_NEAR(kept->presentationTransform().a, 0.5, 1e-3);
    EXPECT_NEAR(kept->presentationTransform().d, 1, 1e-9);
}

TEST(LayerTreeSnapshot, TheRootsOriginIsBottomLeftUnlessFlippedAndPicturesStayUpright)
{
    for (bool flipped : { false, true }) {
        SCOPED_TRACE(flipped ? "flipped" : "y up");
        auto root = rootOf(100, 80, flipped);
        auto image = Layer::create();
        image->setContents(markedImage(40, 40));
        // The 40-point-wide picture is stretched to 50, so red and blue meet at column 25. It
        // fills 40 of the root's 80 rows: the lower ones when y points up, the upper ones when
        // flipped.
        image->setFrame(Rect(0, 0, 50, 40));
        root->addSublayer(image);
        Picture p = render(*root);
        // The quarter at the origin: the bottom-left one, or the top-left one when flipped.
        int top = flipped ? 0 : 40;
        EXPECT_TRUE(p.lit(10, top + 20));
        EXPECT_FALSE(p.lit(10, flipped ? 60 : 20));
        EXPECT_FALSE(p.lit(75, top + 20));
        // Upright: the green band on top, red on the left.
        EXPECT_EQ(p.at(25, top + 3)[1], 255);
        EXPECT_EQ(p.at(10, top + 30)[2], 255);
        EXPECT_EQ(p.at(40, top + 30)[0], 255);
    }
}

TEST(LayerTreeSnapshot, ATurnAboutYInPerspectiveNarrowsTheLayerAndShowsItsBackMirrored)
{
    auto root = rootOf(300, 200, true);
    Transform3D perspective;
    // The usual perspective term, -1 / distance, for an eye 1000 points away. Being the root's
    // sublayer transform, it applies to the card and not to the root itself.
    perspective.m34 = -0.001;
    root->setSublayerTransform(perspective);
    auto card = Layer::create();
    card->setContents(markedImage(200, 100));
    card->setBounds(Rect(0, 0, 200, 100));
    card->setPosition({ 150, 100 });
    root->addSublayer(card);
    // A keyframe per second holds each angle for the whole second.
    card->addMediaAnimation(MediaAnimation::keyframe(kMediaAnimationKeyPathRotationY, { 0, 0, std::numbers::pi / 3, std::numbers::pi / 3, std::numbers::pi / 2, std::numbers::pi / 2, std::numbers::pi, std::numbers::pi },
        { 0, 0.2499, 0.25, 0.4999, 0.5, 0.7499, 0.75, 1 }));
    // Over four seconds each quarter of the key times lasts one second. The renders below sample
    // the middle of each, far from the quick jumps such as 0.2499 to 0.25.
    card->mediaAnimations().back()->duration = 4;

    Picture flat = render(*root, 0.5);
    Picture turned = render(*root, 1.5);
    Picture edgeOn = render(*root, 2.5);
    Picture back = render(*root, 3.5);
    EXPECT_NEAR(flat.litInRow(100), 200, 2);
    // cos 60° halves it (give or take the perspective).
    EXPECT_NEAR(turned.litInRow(100), 100, 12);
    // Edge on, the card has no width; two pixels are allowed for rounding.
    EXPECT_LE(edgeOn.litInRow(100), 2);
    EXPECT_NEAR(back.litInRow(100), 200, 2);
    // Perspective: one edge comes nearer (taller), the other goes away.
    int left = 0, right = 0;
    // Keeps the heights of the first and last lit columns: left is set once, while right is
    // overwritten until the lit columns end.
    for (int x = 0; x < 300; ++x) {
        if (turned.litInColumn(x)) {
            right = turned.litInColumn(x);
            if (!left)
                left = right;
        }
    }
    EXPECT_GT(std::abs(left - right), 5) << left << " vs " << right;
    // The back is mirrored: blue (the right half) now on the left.
    EXPECT_EQ(back.at(100, 110)[0], 255);
    EXPECT_EQ(back.at(200, 110)[2], 255);
    // Row 110 is below the green band, which ends at row 75, and columns 100 and 200 lie on either
    // side of the card's centre at 150. Facing front, the left one is red.
    EXPECT_EQ(flat.at(100, 110)[2], 255);
}

TEST(LayerTreeSnapshot, IsACopyThatRendersAlikeOnAnyThread)
{
    auto root = rootOf(120, 60, true);
    auto box = Layer::create();
    box->setFrame(Rect(10, 10, 40, 40));
    box->setBackgroundColor(Color(1, 1, 1, 1));
    auto pop = MediaAnimation::basic(kMediaAnimationKeyPathScale, 1.5);
    pop->duration = 1;
    box->addMediaAnimation(pop);
    root->addSublayer(box);
    auto snapshot = LayerTreeSnapshot::capture(*root);
    // Later changes do not reach the copy.
    box->setFrame(Rect(70, 10, 40, 40));
    box->removeAllMediaAnimations();

    Picture here(120, 60);
    // Just before the animation ends at 1; from then on the box would be back at its model width
    // of 40.
    snapshot->render(here.view(), 0.999, {});
    Picture there(120, 60);
    std::thread worker([&] { snapshot->render(there.view(), 0.999, {}); });
    // The worker writes into a local buffer, so it must have finished before the buffers are
    // compared.
    worker.join();
    EXPECT_EQ(here.pixels, there.pixels);
    // Scaled 1.5 about its centre (30, 30): 60 wide.
    EXPECT_NEAR(here.litInRow(30), 60, 2);
    // Column 90 would be lit if the later move to x = 70 had reached the snapshot.
    EXPECT_FALSE(here.lit(90, 30));
}

TEST(LayerTreeSnapshot, ThePlaceholderShowsTheFrameAndFadingGroupsFadeAsOne)
{
    auto root = rootOf(64, 32, false);
    auto video = Layer::create();
    video->setFrame(Rect(0, 0, 64, 32));
    auto group = Layer::create();
    group->setFrame(Rect(0, 0, 32, 32));
    group->setOpacity(0.5);
    // The squares span columns 0 to 16 and 8 to 24, so column 4 sees one of them and column 12
    // both. Faded as a group, both give a blue of 0.5 * 255, about 128; faded one by one, the
    // overlap would reach about 191.
    for (double x : { 0.0, 8.0 }) {
        auto square = Layer::create();
        square->setFrame(Rect(x, 0, 16, 16));
        square->setBackgroundColor(Color(1, 1, 1, 1));
        group->addSublayer(square);
    }
    root->addSublayer(video);
    root->addSublayer(group);
    std::vector<uint8_t> frame(64 * 32 * 4);
    for (size_t i = 0; i < frame.size(); i += 4) {
        frame[i + 2] = 200; // red
        frame[i + 3] = 255;
    }
    Picture p(64, 32);
    // Names the video layer as the placeholder at capture; its pixels are only supplied at render
    // time. Column 50 lies outside the 32-wide group, so it shows the frame's red unchanged.
    LayerTreeSnapshot::capture(*root, video.get())->render(p.view(), 0, { frame.data(), 64, 32, 64 * 4 });
    EXPECT_EQ(p.at(50, 5)[2], 200);
    // Bottom-left (y up): half white over red, the same where the squares overlap.
    EXPECT_NEAR(p.at(4, 28)[0], 128, 2);
    EXPECT_NEAR(p.at(12, 28)[0], 128, 2);
}

TEST(TextLayer, DrawsItsTextInTheTitleFontAndLargerTextIsTaller)
{
    auto font = Font::named("GillSans-Bold", 54);
    // The font is dereferenced from here on, so the test cannot go on without it.
    ASSERT_TRUE(font);
    EXPECT_EQ(font->weight(), FontWeight::Bold);
    auto small = TextLayer::create();
    small->setFont(*font);
    small->setString(AttributedString("Summer"));
    auto large = TextLayer::create();
    large->setFont(font->withSize(64));
    large->setString(AttributedString("Summer"));
    EXPECT_GT(large->preferredSize().height, small->preferredSize().height);
    EXPECT_GT(small->preferredSize().width, 100);

    auto root = rootOf(400, 100, true);
    Size size = small->preferredSize();
    small->setBounds(Rect(0, 0, size.width, size.height));
    // Centres the text in the 400 by 100 root, which leaves the columns near the left edge empty,
    // as the last check expects.
    small->setPosition({ 200, 50 });
    small->setForegroundColor(Color(1, 1, 1, 1));
    root->addSublayer(small);
    Picture p = render(*root);
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        lit += p.litInRow(y);
    EXPECT_GT(lit, 500);
    EXPECT_EQ(p.litInColumn(5), 0);
}
