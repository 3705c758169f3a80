/*
 * Cuts the visible part of a zoomed picture into a new bitmap with cairo, and makes the dimming
 * overlay and the circular clip that go with it. For a crop, one method measures the views and
 * builds a transform, a second redraws the source through newScaledImageToSize() and then paints
 * it through that transform. No state is kept between calls, and a bitmap context that cannot be
 * created is answered with null.
 */
#include "picker/screens/ZKOSFenwaImageCropIccpManager.h"

#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

#include <cairo.h>
#include <cmath>

namespace {

// Half-transparent black dims everything outside the crop.
constexpr double kOverlayOpacity = 0.5;

}

std::shared_ptr<tov::ShapeLayer> ZKOSFenwaImageCropIccpManager::overlayClippingWithViewCropRectContainerViewNeedCircleCrop(
    tov::View& view, const tov::Rect& cropRect, const tov::View& containerView, bool needCircleCrop)
{
    // Even-odd filling turns the inner shape into a hole whatever its direction.
    tov::BezierPath path = tov::BezierPath::rect(tov::Screen::main().bounds());
    // A point in the hole lies inside both shapes, an even count, so it stays unfilled; a point
    // outside the hole counts once and is dimmed. The circle takes just its radius from cropRect:
    // a width of 300 gives 150.
    if (needCircleCrop) {
        const tov::Point center = containerView.center();
        path.append(tov::BezierPath::arc(center, cropRect.size.width / 2, 0, 2 * M_PI, false));
    } else {
        path.append(tov::BezierPath::rect(cropRect));
    }
    path.fillRule = tov::FillRule::EvenOdd;
    auto layer = tov::ShapeLayer::create();
    layer->setPath(std::move(path));
    layer->setFillRule(tov::FillRule::EvenOdd);
    layer->setFillColor(tov::Color(0, 0, 0, kOverlayOpacity));
    view.layer()->addSublayer(layer);
    return layer;
}

std::shared_ptr<tov::Image> ZKOSFenwaImageCropIccpManager::cropImageViewToRectZoomScaleContainerView(const tov::ImageView& imageView,
    const tov::Rect& rect, double zoomScale, const tov::View& containerView)
{
    const auto& image = imageView.image();
    if (!image || rect.size.width <= 0 || rect.size.height <= 0)
        return nullptr;
    // Where the picture's centre is on screen, measured from the crop's centre.
    const tov::Rect shown = imageView.convertRectToView(imageView.bounds(), &containerView);
    // With rect at (0, 100) sized 300 x 300 the crop's centre is (150, 250); a picture shown at
    // (-50, 50) sized 400 x 500 has its centre at (150, 300), so the offset is (0, 50).
    const tov::Point imageCenter { shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2 };
    const tov::Point cropCenter { rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2 };
    const auto transform = tov::AffineTransform::identity()
                               .translate(imageCenter.x - cropCenter.x, imageCenter.y - cropCenter.y)
                               .scale(zoomScale, zoomScale);
    auto cropped = newTransformedImageSourceImageSourceSizeOutputWidthCropSizeImageViewSize(transform, *image, image->size(),
        rect.size.width * tov::Screen::main().scale(), rect.size, imageView.frame().size);
    return cropped ? ZKOSFenwaImageIccpManager::manager()->fixOrientation(cropped) : nullptr;
}

std::shared_ptr<tov::Image> ZKOSFenwaImageCropIccpManager::newTransformedImageSourceImageSourceSizeOutputWidthCropSizeImageViewSize(
    const tov::AffineTransform& transform, const tov::Image& sourceImage, tov::Size sourceSize, double outputWidth,
    tov::Size cropSize, tov::Size imageViewSize)
{
    if (outputWidth <= 0 || cropSize.width <= 0 || cropSize.height <= 0)
        return nullptr;
    auto source = newScaledImageToSize(sourceImage, sourceSize);
    if (!source)
        return nullptr;
    // A 300 x 400 crop at screen scale 2 comes in with an output width of 600 and gets a height of
    // round(600 x 400 / 300) = 800.
    const tov::Size outputSize { std::round(outputWidth), std::round(outputWidth * cropSize.height / cropSize.width) };
    auto context = tov::BitmapContext::create(outputSize, 1.0, false);
    if (context.isError())
        return nullptr;
    cairo_t* cr = context.value()->cairo();
    // Crop coordinates (origin at the crop's centre) to output pixels, then the picture's own transform.
    cairo_scale(cr, outputSize.width / cropSize.width, outputSize.height / cropSize.height);
    // cairo applies the step added last to a point first: in that 300 x 400 crop the centre (0, 0)
    // moves to (150, 200) and is then scaled by 2 to (300, 400), the middle of the output.
    cairo_translate(cr, cropSize.width / 2, cropSize.height / 2);
    // The fields are filled by position: cairo_matrix_t holds xx, yx, xy, yy, x0 and y0, in that
    // order.
    cairo_matrix_t matrix { transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty };
    cairo_transform(cr, &matrix);
    context.value()->drawImage(*source,
        tov::Rect { { -imageViewSize.width / 2, -imageViewSize.height / 2 }, imageViewSize });
    return context.value()->makeImage();
}

std::shared_ptr<tov::Image> ZKOSFenwaImageCropIccpManager::newScaledImageToSize(const tov::Image& source, tov::Size size)
{
    const tov::Size pixels { std::round(size.width), std::round(size.height) };
    if (pixels.width < 1 || pixels.height < 1)
        return nullptr;
    auto context = tov::BitmapContext::create(pixels, 1.0, false);
    if (context.isError())
        return nullptr;
    cairo_t* cr = context.value()->cairo();
    // Nearest-neighbour, as the redraw asks for no interpolation.
    const auto upright = source.normalized();
    const tov::Size from = upright->pixelSize();
    // The scale must be set before the source, because cairo ties a pattern to the transform in
    // force when it becomes the source.
    cairo_scale(cr, pixels.width / from.width, pixels.height / from.height);
    cairo_set_source_surface(cr, upright->cairoSurface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    return context.value()->makeImage();
}

std::shared_ptr<tov::Image> ZKOSFenwaImageCropIccpManager::circularClipImage(const std::shared_ptr<tov::Image>& image)
{
    if (!image)
        return nullptr;
    const tov::Size size = image->size();
    auto context = tov::BitmapContext::create(size, tov::Screen::main().scale(), false);
    if (context.isError())
        return nullptr;
    cairo_t* cr = context.value()->cairo();
    // cairo_save() and cairo_restore() cover the transform but not the path, so the unit circle
    // drawn under the scale remains as an ellipse once the transform is back: a 200 x 100 image
    // gets radii of 100 and 50.
    cairo_save(cr);
    cairo_translate(cr, size.width / 2, size.height / 2);
    cairo_scale(cr, size.width / 2, size.height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_clip(cr);
    context.value()->drawImage(*image, tov::Rect { { 0, 0 }, size });
    return context.value()->makeImage();
}
