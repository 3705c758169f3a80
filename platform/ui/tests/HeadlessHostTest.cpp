/*
 * Builds one screen out of labels, an image, masked layers and a gradient, and checks it in two
 * ways: as a PNG that is written, read back and sampled at chosen points, and as a text tree of
 * its views. Both tests get the screen from buildScreen(), and both the probe points and the
 * expected text are derived from its frames, so a frame changed there must be changed in the
 * checks as well. The picture test goes through the application's key window, which is why it
 * resets the shared Application at its start and end.
 */
#include "platform/ui/HeadlessHost.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"

#include <cairo.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>

using namespace tov;

namespace {

std::shared_ptr<Image> solid(Size size, const Color& color)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height));
    cairo_t* cr = cairo_create(s);
    color.setAsSource(cr);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The drawing context is released above but the surface is not, because the image adopts it.
    return Image::adoptSurface(s).releaseValue();
}

// A screen with the toolkit's kinds of content, as an app screen would have them.
std::shared_ptr<Window> buildScreen()
{
    auto window = Window::create();
    window->setBackgroundColor(Color::white());

    auto title = Label::create(Rect(20, 60, 350, 40));
    title->setText("视频压缩 🍎 Compress");
    title->setFont(Font::systemFont(28, FontWeight::Semibold));
    window->addSubview(title);
    auto shrink = Label::create(Rect(20, 110, 120, 30));
    shrink->setText("Set resolution, frame rate, bit rate to reduce file size");
    // The text is much too long for 120 points, so the label has to shrink its font, down to 0.3
    // of its size at the least.
    shrink->setAdjustsFontSizeToFitWidth(true);
    shrink->setMinimumScaleFactor(0.3);
    shrink->accessibilityIdentifier = "subtitle";
    window->addSubview(shrink);

    auto photo = ImageView::create(Rect(20, 160, 100, 100));
    photo->setImage(solid({ 100, 100 }, Color::red()));
    photo->layer()->setCornerRadius(20);
    // The rounded corner cuts the image only together with clipping. The probe at (22, 162), 2
    // points in from the corner, must therefore show the white window.
    photo->setClipsToBounds(true);
    window->addSubview(photo);

    auto shape = ShapeLayer::create();
    shape->setFrame(Rect(150, 160, 100, 100));
    shape->setPath(BezierPath::rect(Rect(0, 0, 100, 100)));
    shape->setFillColor(Color::blue());
    auto ring = ShapeLayer::create();
    ring->setFrame(Rect(0, 0, 100, 100));
    BezierPath evenOdd = BezierPath::ovalInRect(Rect(0, 0, 100, 100));
    evenOdd.append(BezierPath::ovalInRect(Rect(30, 30, 40, 40)));
    ring->setPath(evenOdd);
    // Inside the small oval a point lies in both ovals, an even number, so it stays empty; between
    // the two it lies in one and is filled.
    ring->setFillRule(FillRule::EvenOdd);
    shape->setMask(ring);
    // Added as a bare layer and not as a view, so it is drawn but has no line in the text tree.
    window->layer()->addSublayer(shape);

    auto dim = View::create(Rect(20, 280, 350, 200));
    dim->setBackgroundColor(Color::black());
    auto hole = ShapeLayer::create();
    // The mask is placed in the coordinates of the layer it masks, hence the bounds and not the
    // frame.
    hole->setFrame(dim->bounds());
    BezierPath cutout = BezierPath::rect(dim->bounds());
    // Under the non-zero rule, the outer rectangle and the reversed inner one add up to 0, which
    // leaves a hole; with equal directions they would add up to 2 and fill it. In the window the
    // hole spans x 120 to 270 and y 330 to 430.
    cutout.append(BezierPath::rect(Rect(100, 50, 150, 100)).reversed());
    hole->setPath(cutout);
    dim->layer()->setMask(hole);
    window->addSubview(dim);

    auto gradient = GradientLayer::create();
    gradient->setFrame(Rect(20, 500, 350, 100));
    gradient->setColors({ Color::green(), Color::blue() });
    // Start and end are fractions of the layer's size: from the left edge to the right edge at
    // half height.
    gradient->setStartPoint({ 0, 0.5 });
    gradient->setEndPoint({ 1, 0.5 });
    window->layer()->addSublayer(gradient);
    return window;
}

bool near(const Color& a, const Color& b, double tolerance = 0.05)
{
    // Alpha is not compared, and a difference equal to the tolerance already fails.
    return std::abs(a.redComponent() - b.redComponent()) < tolerance && std::abs(a.greenComponent() - b.greenComponent()) < tolerance
        && std::abs(a.blueComponent() - b.blueComponent()) < tolerance;
}

}

TEST(HeadlessHost, RendersAScreenToAPngAtTheDeviceScale)
{
    Application::shared().reset();
    auto window = buildScreen();
    // The writer below takes no window, only a path, so this one must be made the key window
    // first.
    window->makeKeyAndVisible();
    std::string dir = (std::filesystem::temp_directory_path() / "tov-ui-png-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and dir
    // afterwards holds the real name.
    ASSERT_TRUE(mkdtemp(dir.data()));
    const std::string path = dir + "/screen.png";
    ASSERT_FALSE(HeadlessHost::writeKeyWindowPNG(path).isError());
    EXPECT_TRUE(HeadlessHost::writeKeyWindowPNG(path).isError()) << "an existing file is never replaced";

    auto decoded = Image::fromFile(path);
    ASSERT_FALSE(decoded.isError()) << decoded.error().toString();
    auto png = decoded.releaseValue();
    EXPECT_EQ(png->pixelWidth(), 390 * 3);
    EXPECT_EQ(png->pixelHeight(), 844 * 3);
    auto canvas = BitmapContext::create(png->size(), 1).releaseValue();
    canvas->drawImage(*png, Rect({ 0, 0 }, png->size()));
    // Probes are in points and the canvas is in pixels, three to a point: (70, 210) reads pixel
    // (210, 630).
    auto at = [&](double x, double y) { return canvas->colorAt(int(x * 3), int(y * 3)); };
    struct Probe {
        const char* what;
        Point point;
        Color expected;
    };
    // The points follow from the frames in buildScreen(): the ring's centre is (150 + 50, 160 +
    // 50) = (200, 210), and the gradient's middle is x = 20 + 350 / 2 = 195, where green and blue
    // mix half and half.
    const Probe probes[] = {
        { "image view inside", { 70, 210 }, Color::red() },
        { "image view's rounded corner", { 22, 162 }, Color::white() },
        { "even-odd ring", { 160, 210 }, Color::blue() },
        { "even-odd hole", { 200, 210 }, Color::white() },
        { "outside the ring's circle", { 152, 162 }, Color::white() },
        { "non-zero cut-out", { 195, 380 }, Color::white() },
        { "dimmed area", { 40, 300 }, Color::black() },
        { "gradient start", { 21, 550 }, Color::green() },
        { "gradient middle", { 195, 550 }, Color(0, 0.5, 0.5) },
        { "gradient end", { 369, 550 }, Color::blue() },
    };
    for (const Probe& p : probes) {
        // Adds the probe's name to a failure, which would otherwise not tell which pass of the
        // loop it came from.
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(near(at(p.point.x, p.point.y), p.expected)) << at(p.point.x, p.point.y).toString();
    }
    std::filesystem::remove_all(dir);
    Application::shared().reset();
}

TEST(HeadlessHost, DumpsTheScreenTreeWithTexts)
{
    auto window = buildScreen();
    const std::string dump = window->recursiveDescription();
    // Views are listed in the order they were added, indented by depth. The shape and the
    // gradient, being layers only, do not appear.
    EXPECT_EQ(dump,
        "Window {{0, 0}, {390, 844}}\n"
        "  Label {{20, 60}, {350, 40}} text=\"视频压缩 🍎 Compress\"\n"
        "  Label {{20, 110}, {120, 30}} text=\"Set resolution, frame rate, bit rate to reduce file size\" id=subtitle\n"
        "  ImageView {{20, 160}, {100, 100}} image={100, 100}\n"
        "  View {{20, 280}, {350, 200}}\n");
}
