/*
 * Shows one image fitted into the page and zooms it by pinch or double tap. The view is its own
 * scroll view delegate and offers m_zoomView, a plain container around the image view, as the
 * thing to zoom. Layout sizes that container only at zoom 1, since a zoomed container belongs to
 * the scroll view.
 */
#include "platform/services/PreviewPictureView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace tov {

std::shared_ptr<PreviewPictureView> PreviewPictureView::create(std::shared_ptr<Image> image, const Rect& frame)
{
    auto view = View::make<PreviewPictureView>(frame, std::move(image));
    // Done here and not in the constructor, where no shared_ptr to the view exists yet.
    view->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(view));
    // The recognizer is attached to this view, so a strong capture in its handler would keep the
    // view alive through itself.
    std::weak_ptr<PreviewPictureView> weakView = view;
    auto doubleTap = TapGestureRecognizer::create([weakView](GestureRecognizer& recognizer) {
        if (auto self = weakView.lock())
            self->toggleZoomAtPoint(recognizer.locationInView(self.get()));
    });
    doubleTap->numberOfTapsRequired = 2;
    view->addGestureRecognizer(doubleTap);
    return view;
}

PreviewPictureView::PreviewPictureView(std::shared_ptr<Image> image)
{
    minimumZoomScale = 1;
    maximumZoomScale = kMaximumZoomScale;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    contentInsetAdjustmentBehavior = ScrollViewContentInsetAdjustment::Never;
    m_zoomView = View::create();
    m_imageView = ImageView::create();
    m_imageView->setContentMode(ContentMode::ScaleAspectFit);
    m_imageView->accessibilityIdentifier = "PreviewPicture";
    m_imageView->setImage(std::move(image));
    m_zoomView->addSubview(m_imageView);
    addSubview(m_zoomView);
}

void PreviewPictureView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    const Size size = bounds().size;
    // Only at rest: while zoomed the scroll view owns the zooming view's frame.
    if (zoomScale() == 1 && m_zoomView->bounds().size != size) {
        // Container, image view and content size change together. If the page is resized while
        // zoomed, they keep the old size until a layout pass finds the zoom back at 1.
        m_zoomView->setFrame(Rect({ 0, 0 }, size));
        m_imageView->setFrame(Rect({ 0, 0 }, size));
        setContentSize(size);
    }
}

std::shared_ptr<View> PreviewPictureView::viewForZoomingInScrollView(ScrollView&)
{
    return m_zoomView;
}

void PreviewPictureView::toggleZoomAtPoint(Point point)
{
    if (zoomScale() > minimumZoomScale) {
        setZoomScale(minimumZoomScale, true);
        return;
    }
    // The tap is given in this view's coordinates, but zoomToRect() wants the zooming view's. The
    // rectangle is the page divided by the zoom, centred on the tap: on a 400 by 800 page a tap at
    // (100, 200) gives a 200 by 400 rectangle at (0, 0). A tap nearer the corner gives a negative
    // origin.
    const Point inZoomView = convertPointToView(point, m_zoomView.get());
    const Size size = bounds().size;
    const Size shown { size.width / kDoubleTapZoomScale, size.height / kDoubleTapZoomScale };
    zoomToRect(Rect(inZoomView.x - shown.width / 2, inZoomView.y - shown.height / 2, shown.width, shown.height), true);
}

} // namespace tov
