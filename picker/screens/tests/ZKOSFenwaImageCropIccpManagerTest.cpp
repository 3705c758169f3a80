#include "picker/screens/ZKOSFenwaImageCropIccpManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

namespace {

// Premultiplied BGRA of one stored pixel.
struct Pixel {
    uint8_t b, g, r, a;
};
Pixel pixelAt(const tov::Image& image, int x, int y)
{
    const uint8_t* p = image.data() + static_cast<size_t>(y) * image.stride() + static_cast<size_t>(x) * 4;
    return { p[0], p[1], p[2], p[3] };
}

// Red on the left half, blue on the right.
std::shared_ptr<tov::Image> makeHalves(int width, int height)
{
    auto context = tov::BitmapContext::create({ static_cast<double>(width), static_cast<double>(height) }).releaseValue();
    context->fillRect({ { 0, 0 }, { width / 2.0, static_cast<double>(height) } }, tov::Color(1, 0, 0));
    context->fillRect({ { width / 2.0, 0 }, { width / 2.0, static_cast<double>(height) } }, tov::Color(0, 0, 1));
    return context->makeImage();
}

TEST(ImageCrop, CropsWhatTheImageViewShowsUnderTheCropRectangle)
{
    // A 300 x 150 picture in the middle of a 300 x 300 container, a 200-point crop square in its centre.
    auto container = tov::View::create({ { 0, 0 }, { 300, 300 } });
    auto imageView = tov::ImageView::create({ { 0, 75 }, { 300, 150 } });
    imageView->setImage(makeHalves(300, 150));
    container->addSubview(imageView);
    const tov::Rect crop { { 50, 50 }, { 200, 200 } };

    auto cropped = ZKOSFenwaImageCropIccpManager::cropImageViewToRectZoomScaleContainerView(*imageView, crop, 1, *container);
    ASSERT_TRUE(cropped);
    const double scale = tov::Screen::main().scale();
    EXPECT_EQ(cropped->pixelWidth(), static_cast<int>(200 * scale));
    EXPECT_EQ(cropped->pixelHeight(), static_cast<int>(200 * scale));
    auto at = [&](double x, double y) { return pixelAt(*cropped, static_cast<int>(x * scale), static_cast<int>(y * scale)); };
    // The picture covers the crop's rows 25..175: red left of the middle, blue right of it, clear above.
    EXPECT_EQ(at(50, 100).r, 255);
    EXPECT_EQ(at(150, 100).b, 255);
    EXPECT_EQ(at(100, 10).a, 0);

    // Zoomed twice around the same centre: only the middle 100 x 50 of the picture shows.
    auto zoomed = ZKOSFenwaImageCropIccpManager::cropImageViewToRectZoomScaleContainerView(*imageView, crop, 2, *container);
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(pixelAt(*zoomed, static_cast<int>(100 * scale), static_cast<int>(10 * scale)).a, 255);
    EXPECT_EQ(pixelAt(*zoomed, static_cast<int>(10 * scale), static_cast<int>(100 * scale)).r, 255);
}

TEST(ImageCrop, CircularClipAndOverlayLeaveTheCropShapeClear)
{
    auto round = ZKOSFenwaImageCropIccpManager::circularClipImage(makeHalves(100, 100));
    ASSERT_TRUE(round);
    const double scale = tov::Screen::main().scale();
    EXPECT_EQ(round->scale(), scale);
    EXPECT_EQ(pixelAt(*round, 2, 2).a, 0) << "outside the circle";
    EXPECT_EQ(pixelAt(*round, static_cast<int>(25 * scale), static_cast<int>(50 * scale)).a, 255);

    auto host = tov::View::create(tov::Screen::main().bounds());
    auto container = tov::View::create(tov::Screen::main().bounds());
    const tov::Rect crop { { 45, 272 }, { 300, 300 } };
    for (bool circle : { false, true }) {
        SCOPED_TRACE(circle ? "circle" : "square");
        auto overlay = ZKOSFenwaImageCropIccpManager::overlayClippingWithViewCropRectContainerViewNeedCircleCrop(*host, crop,
            *container, circle);
        EXPECT_EQ(overlay->superlayer(), host->layer());
        EXPECT_EQ(overlay->fillRule(), tov::FillRule::EvenOdd);
        EXPECT_EQ(overlay->fillColor(), tov::Color(0, 0, 0, 0.5));
        EXPECT_TRUE(overlay->path().contains({ 10, 10 }));
        EXPECT_FALSE(overlay->path().contains(container->center()));
        // The crop square's corner is dimmed only around a round hole.
        EXPECT_EQ(overlay->path().contains({ 50, 277 }), circle);
    }
}

}
