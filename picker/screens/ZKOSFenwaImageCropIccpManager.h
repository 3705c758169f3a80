#pragma once

// The crop helpers of the photo preview's crop mode: the dimmed overlay with a
// rectangular or round hole, cropping what an image view shows under the crop
// rectangle (at its zoom) into a new image, and clipping an image to a circle.
// Class methods only; main thread (they read views and the main screen).

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>

namespace tov {
class ImageView;
class ShapeLayer;
class View;
}

class ZKOSFenwaImageCropIccpManager {
public:
    // Adds to view's layer a layer over the whole main screen, black at half opacity,
    // with a hole at cropRect (or, for a circle crop, a circle of half its width around
    // containerView's centre). Answers the added layer.
    static std::shared_ptr<tov::ShapeLayer> overlayClippingWithViewCropRectContainerViewNeedCircleCrop(tov::View& view,
        const tov::Rect& cropRect, const tov::View& containerView, bool needCircleCrop);

    // What imageView shows inside rect (in containerView's coordinates) when its
    // container is zoomed by zoomScale, at crop width x screen scale pixels. Null when
    // the image view has no image or the rectangle is empty.
    static std::shared_ptr<tov::Image> cropImageViewToRectZoomScaleContainerView(const tov::ImageView& imageView,
        const tov::Rect& rect, double zoomScale, const tov::View& containerView);

    // Draws sourceImage (first redrawn at sourceSize) through transform into a bitmap
    // outputWidth pixels wide and cropSize's proportion high; the transform's origin is
    // the crop's centre and the image is imageViewSize points, centred there.
    static std::shared_ptr<tov::Image> newTransformedImageSourceImageSourceSizeOutputWidthCropSizeImageViewSize(
        const tov::AffineTransform& transform, const tov::Image& sourceImage, tov::Size sourceSize, double outputWidth,
        tov::Size cropSize, tov::Size imageViewSize);

    // The image redrawn at size pixels (scale 1) without interpolation.
    static std::shared_ptr<tov::Image> newScaledImageToSize(const tov::Image& source, tov::Size size);

    // The image inside the ellipse of its size, transparent outside, at the screen's scale.
    static std::shared_ptr<tov::Image> circularClipImage(const std::shared_ptr<tov::Image>& image);
};
