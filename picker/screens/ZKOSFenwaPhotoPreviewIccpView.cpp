/*
 * Shows one photo or GIF as a zoomable page. A new model resets the page and starts either a photo
 * request, which reports its progress and may use the network, or a GIF load in two steps, a still
 * from the device and then the animation data. Answers arrive later and are compared with what the
 * page holds by then, so a reused page drops pictures meant for another item. A new picture is
 * followed by a layout pass that fits the container to the page; zooming scales that container. In
 * crop mode, extra content size and insets let the picture's edges reach the crop frame.
 */
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpView.h"

#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/ZKOSFenwaProgressIccpView.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/ImageManager.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

// The scroll view is 20 points wider than a page's photo so that the pager's
// 20-point gaps between pages stay black.
constexpr double kScrollInset = 10;
constexpr double kRingSide = 40;
// The iCloud mark sits below the pager's top bar: 54 points under the status bar.
constexpr double kErrorMarkTop = 54;
constexpr double kErrorIconLeft = 20;
constexpr double kErrorLabelLeft = 53;
constexpr double kErrorMarkSide = 28;

}

std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView> ZKOSFenwaPhotoPreviewIccpView::create(const tov::Rect& frame)
{
    // configSubviews calls self(), which needs a shared pointer that already owns the view, so it
    // runs after make and not in the constructor.
    auto view = make<ZKOSFenwaPhotoPreviewIccpView>(frame);
    view->configSubviews();
    return view;
}

ZKOSFenwaPhotoPreviewIccpView::ZKOSFenwaPhotoPreviewIccpView() = default;

ZKOSFenwaPhotoPreviewIccpView::~ZKOSFenwaPhotoPreviewIccpView()
{
    if (m_imageRequestID > 0)
        tov::ImageManager::defaultManager()->cancelImageRequest(m_imageRequestID);
}

std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView> ZKOSFenwaPhotoPreviewIccpView::self()
{
    return std::static_pointer_cast<ZKOSFenwaPhotoPreviewIccpView>(shared_from_this());
}

void ZKOSFenwaPhotoPreviewIccpView::configSubviews()
{
    m_scrollView = tov::ScrollView::create();
    m_scrollView->bouncesZoom = true;
    m_scrollView->maximumZoomScale = kMaxZoomScale;
    m_scrollView->minimumZoomScale = 1.0;
    m_scrollView->multipleTouchEnabled = true;
    // The scroll view holds its delegate weakly; this view owns the scroll view.
    m_scrollView->setDelegate(std::shared_ptr<tov::ScrollViewDelegate>(self(), static_cast<tov::ScrollViewDelegate*>(this)));
    m_scrollView->scrollsToTop = false;
    m_scrollView->showsHorizontalScrollIndicator = false;
    m_scrollView->showsVerticalScrollIndicator = true;
    m_scrollView->autoresizingMask = tov::AutoresizingFlexibleWidth | tov::AutoresizingFlexibleHeight;
    m_scrollView->setDelaysContentTouches(false);
    m_scrollView->canCancelContentTouches = true;
    m_scrollView->alwaysBounceVertical = false;
    // The system must not add insets of its own: contentInset is worked out for the crop frame
    // alone.
    m_scrollView->contentInsetAdjustmentBehavior = tov::ScrollViewContentInsetAdjustment::Never;
    addSubview(m_scrollView);

    m_imageContainerView = tov::View::create();
    m_imageContainerView->setClipsToBounds(true);
    m_imageContainerView->setContentMode(tov::ContentMode::ScaleAspectFill);
    m_scrollView->addSubview(m_imageContainerView);

    m_imageView = tov::ImageView::create();
    m_imageView->setBackgroundColor(tov::Color(1, 1, 1, 0.5));
    m_imageView->setContentMode(tov::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageContainerView->addSubview(m_imageView);

    m_iCloudErrorIcon = tov::ImageView::create();
    m_iCloudErrorIcon->setImage(MyBundle::fenwa_imageNamedFromMyBundle("iCloudError"));
    m_iCloudErrorIcon->setHidden(true);
    addSubview(m_iCloudErrorIcon);
    m_iCloudErrorLabel = tov::Label::create();
    m_iCloudErrorLabel->setFont(tov::Font::systemFont(10));
    m_iCloudErrorLabel->setTextColor(tov::Color(1, 1, 1));
    m_iCloudErrorLabel->setText(FenwaImagePicker::fenwa_localizedStringForKey("iCloud sync failed"));
    m_iCloudErrorLabel->setHidden(true);
    addSubview(m_iCloudErrorLabel);

    m_singleTap = tov::TapGestureRecognizer::create();
    m_singleTap->addTarget(self(), &ZKOSFenwaPhotoPreviewIccpView::singleTap);
    addGestureRecognizer(m_singleTap);
    m_doubleTap = tov::TapGestureRecognizer::create();
    m_doubleTap->numberOfTapsRequired = 2;
    m_doubleTap->addTarget(self(), &ZKOSFenwaPhotoPreviewIccpView::doubleTap);
    // A double tap must not also toggle the bars.
    m_singleTap->requireGestureRecognizerToFail(m_doubleTap);
    addGestureRecognizer(m_doubleTap);

    m_progressView = ZKOSFenwaProgressIccpView::create();
    m_progressView->setHidden(true);
    addSubview(m_progressView);
}

// Clears the GIF state and the zoom left by the former item before loading. A null model stops
// after that reset: the asset, the picture and an open request stay as they were.
void ZKOSFenwaPhotoPreviewIccpView::setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model)
{
    m_model = std::move(model);
    m_isRequestingGIF = false;
    m_gifDataRequested = false;
    m_gifShown = false;
    m_scrollView->setZoomScale(1.0, false);
    if (!m_model)
        return;
    if (m_model->type == FenwaAssetModelMediaType::PhotoGif)
        requestGif();
    else
        setAsset(m_model->asset);
}

// Two asset objects for the same photo count as one, matched by localIdentifier. A null on either
// side is never a match.
bool ZKOSFenwaPhotoPreviewIccpView::isShowing(const AssetPointer& asset) const
{
    return asset && m_asset && (asset == m_asset || asset->localIdentifier == m_asset->localIdentifier);
}

// Cancels the photo request and reports progress 0. The ID goes back to 0 before the block runs,
// so a second call finds nothing open and does not report twice.
void ZKOSFenwaPhotoPreviewIccpView::giveUpOpenRequest()
{
    if (m_imageRequestID == 0)
        return;
    tov::ImageManager::defaultManager()->cancelImageRequest(m_imageRequestID);
    m_imageRequestID = 0;
    m_progressView->setHidden(true);
    // The download that was followed ends here; whoever waits on it must not keep waiting.
    if (imageProgressUpdateBlock)
        imageProgressUpdateBlock(0);
}

void ZKOSFenwaPhotoPreviewIccpView::setAsset(AssetPointer asset)
{
    if (m_asset)
        giveUpOpenRequest();
    // A reused page never shows another item's picture while (or instead of) its own loads.
    if (!isShowing(asset))
        m_imageView->setImage(nullptr);
    m_asset = asset;
    // The asset alone cannot tell two requests apart: load the same photo twice and both callbacks
    // pass isShowing, but only serial 2 equals m_requestSerial, so the picture from serial 1 is
    // dropped.
    const uint64_t serial = ++m_requestSerial;
    std::weak_ptr<ZKOSFenwaPhotoPreviewIccpView> weak = self();
    auto progress = [weak, asset, serial](double value, const std::optional<tov::Error>&, bool& stop, const tov::RequestInfo&) {
        auto view = weak.lock();
        if (!view || !view->isShowing(asset) || view->m_requestSerial != serial) {
            // Nobody looks at this download any more: stop it rather than let it run on.
            stop = true;
            return;
        }
        view->m_progressView->setHidden(false);
        view->bringSubviewToFront(view->m_progressView.get());
        view->m_progressView->setProgress(std::max(value, kMinimumShownProgress));
        // A value of 1 is not passed on here: the completion reports it, so that 1 comes with an
        // answer and not merely with the end of the transfer.
        if (value < 1) {
            if (view->imageProgressUpdateBlock)
                view->imageProgressUpdateBlock(value);
        } else {
            view->m_progressView->setHidden(true);
            view->m_imageRequestID = 0;
        }
    };
    auto completion = [weak, asset, serial](std::shared_ptr<tov::Image> photo, const tov::RequestInfo& info, bool isDegraded) {
        auto view = weak.lock();
        if (!view)
            return;
        // A photo in hand counts as success whatever error comes with it. The handler also hears
        // false, so that an earlier failure can be taken back.
        const bool syncFailed = !photo && FenwaCommonTools::isICloudSyncError(info.error);
        view->showICloudError(syncFailed);
        if (view->iCloudSyncFailedHandle)
            view->iCloudSyncFailedHandle(asset, syncFailed);
        if (!view->isShowing(asset) || view->m_requestSerial != serial)
            return;
        if (photo)
            view->m_imageView->setImage(photo);
        view->resizeSubviews();
        if (view->allowCrop && view->scaleAspectFillCrop)
            view->zoomToFillCropRect();
        view->m_progressView->setHidden(true);
        if (view->imageProgressUpdateBlock)
            view->imageProgressUpdateBlock(1);
        // A degraded picture is a preview with the final one still to come, so the ID is kept and
        // the request can still be cancelled.
        if (!isDegraded)
            view->m_imageRequestID = 0;
    };
    const auto id = ZKOSFenwaImageIccpManager::manager()->getPhotoWithAssetCompletionProgressHandlerNetworkAccessAllowed(asset,
        std::move(completion), std::move(progress), true);
    // An answer that came before the call returned has already closed the request.
    if (serial == m_requestSerial && id > 0)
        m_imageRequestID = id;
    configMaximumZoomScale();
}

// Loads a GIF in two steps and ties the answers to the model object. The first still starts the
// data request and m_gifDataRequested blocks a second one. No request ID is kept, so late answers
// are dropped, not cancelled.
void ZKOSFenwaPhotoPreviewIccpView::requestGif()
{
    if (m_asset)
        giveUpOpenRequest();
    if (!isShowing(m_model->asset))
        m_imageView->setImage(nullptr);
    m_asset = m_model->asset;
    auto model = m_model;
    std::weak_ptr<ZKOSFenwaPhotoPreviewIccpView> weak = self();
    auto manager = ZKOSFenwaImageIccpManager::manager();
    // The still image first, from the device only; the animation follows from the data.
    manager->getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(
        model->asset, manager->defaultPhotoWidth(),
        [weak, model](std::shared_ptr<tov::Image> photo, const tov::RequestInfo&, bool) {
            auto view = weak.lock();
            // The final still may arrive after the animation; m_gifShown keeps it from replacing
            // the moving picture.
            if (!view || view->m_model != model || view->m_gifShown)
                return;
            if (photo)
                view->m_imageView->setImage(photo);
            view->resizeSubviews();
            // The still comes twice (degraded, then final); the data is asked for once.
            if (view->m_isRequestingGIF || view->m_gifDataRequested)
                return;
            view->m_isRequestingGIF = true;
            view->m_gifDataRequested = true;
            view->requestGifData();
        },
        nullptr, false);
    configMaximumZoomScale();
}

// Fetches the GIF's original data. Progress reports hop to the main queue before they touch views,
// and the model is compared after the hop, because the page may have changed items in between.
void ZKOSFenwaPhotoPreviewIccpView::requestGifData()
{
    auto model = m_model;
    std::weak_ptr<ZKOSFenwaPhotoPreviewIccpView> weak = self();
    auto progress = [weak, model](double value, const std::optional<tov::Error>& error, bool&, const tov::RequestInfo&) {
        tov::dispatchAsyncMain([weak, model, value, error] {
            auto view = weak.lock();
            if (!view || view->m_model != model)
                return;
            const bool syncFailed = FenwaCommonTools::isICloudSyncError(error);
            view->showICloudError(syncFailed);
            if (view->iCloudSyncFailedHandle)
                view->iCloudSyncFailedHandle(model->asset, syncFailed);
            const double shown = std::max(value, kMinimumShownProgress);
            view->m_progressView->setProgress(shown);
            view->m_progressView->setHidden(shown >= 1);
            if (shown < 1)
                view->bringSubviewToFront(view->m_progressView.get());
        });
    };
    ZKOSFenwaImageIccpManager::manager()->getOriginalPhotoDataWithAssetProgressHandlerCompletion(model->asset, std::move(progress),
        [weak, model](std::vector<uint8_t> data, const tov::RequestInfo&, bool isDegraded) {
            auto view = weak.lock();
            if (!view || view->m_model != model || isDegraded)
                return;
            view->m_isRequestingGIF = false;
            view->m_progressView->setHidden(true);
            if (auto animated = MyBundle::fenwa_animatedGIFWithData(data)) {
                view->m_imageView->setImage(std::move(animated));
                view->m_gifShown = true;
            }
            view->resizeSubviews();
        });
}

void ZKOSFenwaPhotoPreviewIccpView::showICloudError(bool show)
{
    m_iCloudErrorIcon->setHidden(!show);
    m_iCloudErrorLabel->setHidden(!show);
}

// A very wide photo is shown low at page width, so its zoom limit grows with its proportion: one
// twice as wide as kPanoramaRatio gets twice the maximum. A height of 0 skips this and avoids
// dividing by zero.
void ZKOSFenwaPhotoPreviewIccpView::configMaximumZoomScale()
{
    double maximum = allowCrop ? kCropMaxZoomScale : kMaxZoomScale;
    if (m_asset && m_asset->pixelHeight > 0) {
        const double ratio = static_cast<double>(m_asset->pixelWidth) / static_cast<double>(m_asset->pixelHeight);
        if (ratio > kPanoramaRatio)
            maximum *= ratio / kPanoramaRatio;
    }
    m_scrollView->maximumZoomScale = maximum;
}

void ZKOSFenwaPhotoPreviewIccpView::recoverSubviews()
{
    m_scrollView->setZoomScale(m_scrollView->minimumZoomScale, false);
    resizeSubviews();
}

// Fits the container to the picture and centres it. With a page of 410 by 844 points the scroll
// view is 390 wide: a 1600 by 1200 picture gets floor(0.75 * 390) = 292 points of height and
// starts at 422 - 146 = 276.
void ZKOSFenwaPhotoPreviewIccpView::resizeSubviews()
{
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    const double w = m_scrollView->bounds().size.width;
    const double h = m_scrollView->bounds().size.height;
    // With no picture both sizes are 0 and the proportion is 0 / 0, NaN. The comparison below is
    // then false and the height falls back to H, so the container fills the page.
    const auto& image = m_imageView->image();
    const double iw = image ? image->size().width : 0;
    const double ih = image ? image->size().height : 0;

    tov::Rect container { { 0, 0 }, { w, m_imageContainerView->bounds().size.height } };
    double centerX = w / 2;
    // On the same page the limit is 844 / 390, about 2.16. A 500 by 2000 picture has 4, so it
    // takes the full height, floor(0.25 * 844) = 211 points of width, and starts at 195 - 105.5 =
    // 89.5.
    if (ih / iw > H / w) {
        // Taller than the page: full height, as wide as the proportion allows, centred.
        const double width = std::floor(iw / ih * h);
        container.size.width = (std::isnan(width) || width < 1) ? W : width;
        container.size.height = H;
        centerX = w / 2;
    } else {
        const double height = std::floor(ih / iw * w);
        container.size.height = (std::isnan(height) || height < 1) ? H : height;
    }
    // A picture a rounding error taller than the page would scroll by a point: snap it.
    if (container.size.height > H && container.size.height - H <= 1)
        container.size.height = H;
    container.origin.x = container.size.width < w ? centerX - container.size.width / 2 : 0;
    container.origin.y = container.size.height < H ? H / 2 - container.size.height / 2 : 0;
    m_imageContainerView->setFrame(container);

    m_scrollView->setContentSize({ w, std::max(container.size.height, H) });
    m_scrollView->scrollRectToVisible(bounds(), false);
    m_scrollView->alwaysBounceVertical = container.size.height > H;
    m_imageView->setFrame(m_imageContainerView->bounds());
    refreshScrollViewContentSize();
}

// In crop mode, lets the picture be dragged until its edges meet a centred frame. A 390 by 520
// picture in a 390 by 844 scroll view with a 300 by 300 frame gives (390 - 300) / 2 = 45 and (520
// - 300) / 2 = 110: the inset adds this room at the top and left, the larger content size at the
// bottom and right.
void ZKOSFenwaPhotoPreviewIccpView::refreshScrollViewContentSize()
{
    if (!allowCrop)
        return;
    const tov::Rect container = m_imageContainerView->frame();
    const tov::Size scroll = m_scrollView->bounds().size;
    // Half of what the shown picture exceeds the crop frame by, on each axis.
    const double addWidth = (std::min(container.size.width, scroll.width) - cropRect.size.width) / 2;
    const double addHeight = (std::min(container.size.height, scroll.height) - cropRect.size.height) / 2;
    const tov::Size content = m_scrollView->contentSize();
    m_scrollView->setContentSize({ content.width + addWidth, content.height + addHeight });
    m_scrollView->alwaysBounceVertical = true;
    if (addHeight > 0 || addWidth > 0)
        m_scrollView->setContentInset({ addHeight, addWidth, 0, 0 });
    else
        m_scrollView->setContentInset({});
}

// Zooms until the picture covers the crop frame on both axes. A picture shown at 390 by 195 with a
// 300 by 300 frame needs the larger of 0.77 and 1.54, so 1.54; at 1 or less it already covers the
// frame and the limits stay.
void ZKOSFenwaPhotoPreviewIccpView::zoomToFillCropRect()
{
    const tov::Size shown = m_imageView->bounds().size;
    if (!m_imageView->image() || shown.width <= 0 || shown.height <= 0)
        return;
    const double zoom = std::max(cropRect.size.width / shown.width, cropRect.size.height / shown.height);
    if (zoom <= 1)
        return;
    const double oldMaximum = m_scrollView->maximumZoomScale;
    const double oldMinimum = m_scrollView->minimumZoomScale;
    // The new minimum keeps the picture from being pinched smaller than the frame. The limits
    // change before the zoom, since a scroll view holds its zoom within them; the maximum stays at
    // least twice the minimum.
    m_scrollView->minimumZoomScale = zoom;
    m_scrollView->maximumZoomScale = zoom * std::max(2.0, oldMaximum / oldMinimum);
    m_scrollView->setZoomScale(zoom, true);
}

// Content smaller than the scroll view is centred: 300 points in 390 gives an offset of 45 and a
// centre of 150 + 45 = 195. Larger content has offset 0 and is centred on itself.
void ZKOSFenwaPhotoPreviewIccpView::refreshImageContainerViewCenter()
{
    const tov::Size content = m_scrollView->contentSize();
    const tov::Size scroll = m_scrollView->bounds().size;
    const double offsetX = std::max(0.0, (scroll.width - content.width) / 2);
    const double offsetY = std::max(0.0, (scroll.height - content.height) / 2);
    m_imageContainerView->setCenter({ content.width / 2 + offsetX, content.height / 2 + offsetY });
}

void ZKOSFenwaPhotoPreviewIccpView::singleTap(tov::GestureRecognizer&)
{
    if (singleTapGestureBlock)
        singleTapGestureBlock();
}

void ZKOSFenwaPhotoPreviewIccpView::doubleTap(tov::GestureRecognizer& recognizer)
{
    if (m_scrollView->zoomScale() > m_scrollView->minimumZoomScale) {
        m_scrollView->setContentInset({});
        m_scrollView->setZoomScale(m_scrollView->minimumZoomScale, true);
        return;
    }
    // The rectangle around the touched point is the page size divided by the maximum zoom, so
    // filling the page with it means the highest zoom. At a maximum of 4, a 400-point page asks
    // for 100 points.
    const tov::Point touch = recognizer.locationInView(m_imageView.get());
    const double maximum = m_scrollView->maximumZoomScale;
    const double width = bounds().size.width / maximum;
    const double height = bounds().size.height / maximum;
    m_scrollView->zoomToRect({ { touch.x - width / 2, touch.y - height / 2 }, { width, height } }, true);
}

// The scroll view gets its frame first, because recoverSubviews measures by it. Each layout pass
// also takes the page back to its minimum zoom.
void ZKOSFenwaPhotoPreviewIccpView::layoutSubviews()
{
    tov::View::layoutSubviews();
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    m_scrollView->setFrame({ { kScrollInset, 0 }, { W - 2 * kScrollInset, H } });
    m_progressView->setFrame({ { (W - kRingSide) / 2, (H - kRingSide) / 2 }, { kRingSide, kRingSide } });
    recoverSubviews();
    const double top = FenwaCommonTools::fenwa_statusBarHeight() + kErrorMarkTop;
    m_iCloudErrorIcon->setFrame({ { kErrorIconLeft, top }, { kErrorMarkSide, kErrorMarkSide } });
    m_iCloudErrorLabel->setFrame({ { kErrorLabelLeft, top }, { W - kErrorLabelLeft - 10, kErrorMarkSide } });
}

std::shared_ptr<tov::View> ZKOSFenwaPhotoPreviewIccpView::viewForZoomingInScrollView(tov::ScrollView&)
{
    return m_imageContainerView;
}

void ZKOSFenwaPhotoPreviewIccpView::scrollViewWillBeginZoomingWithView(tov::ScrollView& scrollView, tov::View*)
{
    // The insets were measured for the old zoom and would shift the picture while it scales;
    // scrollViewDidEndZoomingWithViewAtScale has them worked out again.
    scrollView.setContentInset({});
}

void ZKOSFenwaPhotoPreviewIccpView::scrollViewDidZoom(tov::ScrollView&)
{
    // Zooming changes the content size, so the centre is set again at each step, or a small
    // picture would not stay in the middle.
    refreshImageContainerViewCenter();
}

void ZKOSFenwaPhotoPreviewIccpView::scrollViewDidEndZoomingWithViewAtScale(tov::ScrollView&, tov::View*, double)
{
    refreshScrollViewContentSize();
}
