#pragma once

// The zoomable photo of a preview page: the asset's display image in a zooming scroll
// view (pinch, double tap to zoom to a point and back, the image kept centred), a
// download ring while the image comes from iCloud and an "iCloud sync failed" mark
// when it cannot; a GIF model plays animated once its original data has arrived.
// Optional crop mode zooms the image to fill the crop rectangle and lets every part of
// it be moved under the crop frame.
// Main thread only. The page that shows it holds it; its blocks are called on main
// and the view holds nothing of their owner (callers capture weakly). A request that
// answers for an asset no longer shown only updates the iCloud marks and callbacks.

#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class ZKOSFenwaProgressIccpView;

namespace tov {
class GestureRecognizer;
class ImageView;
class Label;
class TapGestureRecognizer;
}

class ZKOSFenwaPhotoPreviewIccpView : public tov::View, public tov::ScrollViewDelegate {
public:
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;

    static std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView> create(const tov::Rect& frame = {});
    ~ZKOSFenwaPhotoPreviewIccpView() override;
    std::string className() const override { return "ZKOSFenwaPhotoPreviewIccpView"; }

    // The maximum zoom is kMaxZoomScale (kCropMaxZoomScale in crop mode), multiplied by
    // ratio / kPanoramaRatio for assets wider than kPanoramaRatio : 1.
    static constexpr double kMaxZoomScale = 2.5;
    static constexpr double kCropMaxZoomScale = 4.0;
    static constexpr double kPanoramaRatio = 1.5;
    // The ring never shows less than this, so a download that has begun is visible.
    static constexpr double kMinimumShownProgress = 0.02;

    const std::shared_ptr<tov::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<tov::View>& imageContainerView() const { return m_imageContainerView; }
    const std::shared_ptr<tov::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<ZKOSFenwaProgressIccpView>& progressView() const { return m_progressView; }
    const std::shared_ptr<tov::ImageView>& iCloudErrorIcon() const { return m_iCloudErrorIcon; }
    const std::shared_ptr<tov::Label>& iCloudErrorLabel() const { return m_iCloudErrorLabel; }

    const std::shared_ptr<ZKOSFenwaAssetIccpModel>& model() const { return m_model; }
    // Starts over for the model: zoom 1, then the GIF path for a GIF, else setAsset.
    void setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model);
    const AssetPointer& asset() const { return m_asset; }
    // Cancels the open request of the previous asset, then requests this one's display
    // image (network allowed) and sets the maximum zoom.
    void setAsset(AssetPointer asset);
    // The open display-image request, 0 when none.
    tov::ImageRequestID imageRequestID() const { return m_imageRequestID; }
    bool isRequestingGIF() const { return m_isRequestingGIF; }

    bool allowCrop { false };
    bool scaleAspectFillCrop { false };
    tov::Rect cropRect;

    std::function<void()> singleTapGestureBlock;
    // The download's progress while it runs, 1 when the image has arrived, and 0 when
    // an open request is given up for another asset.
    std::function<void(double progress)> imageProgressUpdateBlock;
    std::function<void(const AssetPointer& asset, bool isSyncFailed)> iCloudSyncFailedHandle;

    // Back to the minimum zoom, then lays the image out again.
    void recoverSubviews();
    void resizeSubviews();
    void configMaximumZoomScale();
    // Crop mode: the scroll area that lets every part of the image reach the crop frame.
    void refreshScrollViewContentSize();

    void singleTap(tov::GestureRecognizer& recognizer);
    void doubleTap(tov::GestureRecognizer& recognizer);

    void layoutSubviews() override;

    // ScrollViewDelegate: the container zooms and stays centred.
    std::shared_ptr<tov::View> viewForZoomingInScrollView(tov::ScrollView&) override;
    void scrollViewWillBeginZoomingWithView(tov::ScrollView&, tov::View*) override;
    void scrollViewDidZoom(tov::ScrollView&) override;
    void scrollViewDidEndZoomingWithViewAtScale(tov::ScrollView&, tov::View*, double) override;

protected:
    friend class tov::View;
    ZKOSFenwaPhotoPreviewIccpView();

private:
    void configSubviews();
    std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView> self();
    bool isShowing(const AssetPointer& asset) const;
    void showICloudError(bool show);
    void requestGif();
    void requestGifData();
    void refreshImageContainerViewCenter();
    void zoomToFillCropRect();
    // An open request is given up: tell whoever follows the progress that it is over.
    void giveUpOpenRequest();

    // Main thread only.
    std::shared_ptr<tov::ScrollView> m_scrollView;
    std::shared_ptr<tov::View> m_imageContainerView;
    std::shared_ptr<tov::ImageView> m_imageView;
    std::shared_ptr<ZKOSFenwaProgressIccpView> m_progressView;
    std::shared_ptr<tov::ImageView> m_iCloudErrorIcon;
    std::shared_ptr<tov::Label> m_iCloudErrorLabel;
    std::shared_ptr<tov::TapGestureRecognizer> m_singleTap;
    std::shared_ptr<tov::TapGestureRecognizer> m_doubleTap;

    std::shared_ptr<ZKOSFenwaAssetIccpModel> m_model;
    AssetPointer m_asset;
    tov::ImageRequestID m_imageRequestID { 0 };
    bool m_isRequestingGIF { false };
    // A GIF model's data was asked for, and its animation has replaced the still.
    bool m_gifDataRequested { false };
    bool m_gifShown { false };
    // Counts the requests made, so an answer can tell whether it is still the latest.
    uint64_t m_requestSerial { 0 };
};
