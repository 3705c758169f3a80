/*
 * Looks up image files by name and scale in a temporary folder, then draws image views headlessly
 * and reads back single pixels. The resource root is shared state: it points at the temporary
 * folder while a ResourceFolder lives, so files have to be written after it is made and before the
 * lookup. The drawing tests build plain colour images in memory, show them in a window rendered at
 * scale 1 and compare colours with a tolerance. The animation test needs no window, because it
 * moves the main run loop's clock by hand and asks the view for its current frame.
 */
#include "platform/ui/ImageView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/Window.h"

#include <cairo.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>

using namespace tov;

namespace {

// A resource folder made for the test, removed afterwards.
class ResourceFolder {
public:
    ResourceFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string that ends with them.
        std::string pattern = (std::filesystem::temp_directory_path() / "tov-ui-resources-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        ImageResources::setResourceRoot(m_path);
    }
    ~ResourceFolder()
    {
        // The root is reset before the folder is deleted, so no lookup is directed at a folder
        // that is gone.
        ImageResources::setResourceRoot(std::nullopt);
        std::filesystem::remove_all(m_path);
    }
    // A PNG of solid colour, pixelSize x pixelSize.
    void writePNG(const std::string& name, int pixelSize, const Color& color, bool withHole = false)
    {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelSize, pixelSize);
        cairo_t* cr = cairo_create(s);
        color.setAsSource(cr);
        cairo_paint(cr);
        if (withHole) {
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_rectangle(cr, pixelSize / 4.0, pixelSize / 4.0, pixelSize / 2.0, pixelSize / 2.0);
            cairo_fill(cr);
        }
        // The context holds its own reference to the surface, so both have to be released.
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, (m_path + "/" + name).c_str());
        cairo_surface_destroy(s);
    }
    void writeText(const std::string& name, const std::string& text) { std::ofstream(m_path + "/" + name) << text; }

private:
    std::string m_path;
};

// The size is in points and the surface gets size times scale pixels, cut to whole numbers. The
// surface is not destroyed here because it is handed over to adoptSurface.
std::shared_ptr<Image> solid(Size size, const Color& color, double scale = 1)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width * scale), int(size.height * scale));
    cairo_t* cr = cairo_create(s);
    color.setAsSource(cr);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Image::adoptSurface(s, scale).releaseValue();
}

// Allows a difference just under 0.05 per component, about 12 of 255 code values. Alpha is
// compared too, so a transparent pixel does not pass for an opaque one of the same colour.
bool near(const Color& a, const Color& b)
{
    return std::abs(a.redComponent() - b.redComponent()) < 0.05 && std::abs(a.greenComponent() - b.greenComponent()) < 0.05
        && std::abs(a.blueComponent() - b.blueComponent()) < 0.05 && std::abs(a.alphaComponent() - b.alphaComponent()) < 0.05;
}

}

TEST(ImageResources, PicksTheScreenScaleVariantThenLargerThenSmaller)
{
    ResourceFolder folder;
    // Each file has 10 pixels per unit of its scale, so whichever variant is picked measures 10 x
    // 10 points and only the image's scale tells them apart.
    folder.writePNG("icon.png", 10, Color::red());
    folder.writePNG("icon@2x.png", 20, Color::green());
    folder.writePNG("icon@3x.png", 30, Color::blue());
    // This name has no 1x or 2x file, which forces the lookup to fall back.
    folder.writePNG("only@3x.png", 30, Color::blue());
    struct Case {
        std::string name;
        double scale;
        double expectedScale;
    };
    // A name with its extension finds the variants as well: "icon.png" at 2 gives the 2x file. A
    // name that spells out a variant keeps it, so "icon@2x" at 3 stays at 2. "only" at 1 has to
    // take the larger 3x file.
    const Case cases[] = { { "icon", 3, 3 }, { "icon", 2, 2 }, { "icon", 1, 1 }, { "icon.png", 2, 2 }, { "icon@2x", 3, 2 }, { "only", 1, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.scale));
        auto image = ImageResources::named(c.name, c.scale);
        // Stops the test here on an empty result, since the next lines dereference the image.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), c.expectedScale);
        EXPECT_EQ(image->size(), (Size { 10, 10 }));
    }
    EXPECT_FALSE(ImageResources::named("missing"));
    EXPECT_FALSE(ImageResources::named("../icon")) << "names never leave the folder";
    EXPECT_FALSE(ImageResources::named("sub/icon"));
}

TEST(ImageResources, RendersSvgAtTheRequestedScale)
{
    ResourceFolder folder;
    folder.writeText("badge.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='10' height='10' fill='#ff0000'/></svg>");
    folder.writeText("broken.svg", "<svg this is not xml");
    // The SVG declares 20 x 10, which stays the size in points, while the drawing is made at 20 x
    // 3 = 60 pixels wide.
    auto image = ImageResources::named("badge", 3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size { 20, 10 }));
    EXPECT_EQ(image->pixelWidth(), 60);
    EXPECT_FALSE(ImageResources::named("broken"));
}

TEST(ImageView, ContentModesPlaceTheImageAndTemplatesTakeTheTint)
{
    // The pixel at inside must be red and the one at outside white. A negative outside means the
    // image covers the whole view, so there is no uncovered point to test. Aspect fit scales by
    // 2.5 to 100 x 50, covering y 25 to 75 and leaving y 20 white. Center keeps 40 x 20 at y 40 to
    // 60, so y 35 is white. Top covers y 0 to 20.
    struct Case {
        ContentMode mode;
        Point inside;
        Point outside;
    };
    // A 40 x 20 image in a 100 x 100 view.
    const Case cases[] = {
        { ContentMode::ScaleToFill, { 5, 5 }, { -1, -1 } },
        { ContentMode::ScaleAspectFit, { 50, 50 }, { 50, 20 } },
        { ContentMode::ScaleAspectFill, { 5, 5 }, { -1, -1 } },
        { ContentMode::Center, { 50, 50 }, { 50, 35 } },
        { ContentMode::Top, { 50, 5 }, { 50, 50 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto window = Window::create(Rect(0, 0, 100, 100));
        window->setBackgroundColor(Color::white());
        auto view = ImageView::create(Rect(0, 0, 100, 100));
        view->setImage(solid({ 40, 20 }, Color::red()));
        view->setContentMode(c.mode);
        window->addSubview(view);
        auto s = HeadlessHost::render(*window, 1).releaseValue();
        EXPECT_TRUE(near(s->colorAt(c.inside), Color::red())) << s->colorAt(c.inside).toString();
        if (c.outside.x >= 0) {
            EXPECT_TRUE(near(s->colorAt(c.outside), Color::white())) << s->colorAt(c.outside).toString();
        }
    }

    auto window = Window::create(Rect(0, 0, 100, 100));
    // No frame is given, so the view has to take one from its image for the point read below to be
    // covered.
    auto view = ImageView::create(solid({ 100, 100 }, Color::red()));
    // A template uses the image for its shape and the tint for its colour, so the red image must
    // come out green.
    view->setRenderingMode(ImageRenderingMode::AlwaysTemplate);
    view->setTintColor(Color::green());
    window->addSubview(view);
    auto s = HeadlessHost::render(*window, 1).releaseValue();
    EXPECT_TRUE(near(s->colorAt({ 50, 50 }), Color::green()));
}

TEST(ImageView, AnimatedFramesFollowTheMainLoopClock)
{
    auto view = ImageView::create(Rect(0, 0, 10, 10));
    // The images are kept in variables because the checks below compare pointers, not pixels.
    auto red = solid({ 10, 10 }, Color::red()), green = solid({ 10, 10 }, Color::green()), blue = solid({ 10, 10 }, Color::blue());
    view->setAnimationImages({ red, green, blue });
    // The duration is for the whole cycle: 0.3 seconds over three images gives each 0.1. The clock
    // then stands at 0.15, 0.25 and 0.35, which is inside the second image, inside the third and
    // past the end, away from the boundaries where rounding could decide.
    view->animationDuration = 0.3;
    view->animationRepeatCount = 1;
    view->startAnimating();
    EXPECT_EQ(view->currentFrame(), red);
    RunLoop::main().advance(0.15);
    EXPECT_EQ(view->currentFrame(), green);
    RunLoop::main().advance(0.1);
    EXPECT_EQ(view->currentFrame(), blue);
    RunLoop::main().advance(0.1);
    EXPECT_FALSE(view->isAnimating()) << "one repeat, then it stops";
}
