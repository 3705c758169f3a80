#pragma once

// A preview page's picture: the image fitted into the page (animated GIFs play), on a
// scroll view that zooms it by pinch between the fitted size and kMaximumZoomScale,
// and by double tap (in to twice the size around the tap, or back out when zoomed).
// Main thread only; the page holds it, it holds the image.

#include "platform/ui/ScrollView.h"

#include <memory>

namespace tov {

class Image;
class ImageView;

class PreviewPictureView : public ScrollView, public ScrollViewDelegate {
public:
    // A zoom past four times the fitted size shows nothing more on a phone screen
    // for a typical photo, and keeps the drawn area small.
    static constexpr double kMaximumZoomScale = 4;
    static constexpr double kDoubleTapZoomScale = 2;

    static std::shared_ptr<PreviewPictureView> create(std::shared_ptr<Image> image, const Rect& frame = {});
    std::string className() const override { return "PreviewPictureView"; }

    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }
    // Double tap at a point of this view.
    void toggleZoomAtPoint(Point point);

    void layoutSubviews() override;
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override;

protected:
    friend class View;
    explicit PreviewPictureView(std::shared_ptr<Image> image);

private:
    // The view that zooms: the page's size at zoom 1, the image fitted inside it.
    std::shared_ptr<View> m_zoomView;
    std::shared_ptr<ImageView> m_imageView;
};

} // namespace tov
