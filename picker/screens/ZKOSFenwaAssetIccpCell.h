#pragma once

// One square cell of the picker's photo grid: the thumbnail, the select check mark
// (with the selection number when the picker shows indexes), the cannot-select
// cover, and for a video the processed icon, the file size and the duration along
// the bottom with the resolution and the average bit rate above them (orange above
// 3.5 Mbit/s). While a selected item downloads from iCloud it shows a progress ring
// and deselects itself through the grid when the download fails.
// Main thread only. The grid's collection view holds its cells and hands them out
// again for other items; a cell drops (and cancels) a thumbnail meant for an item it
// no longer shows. The grid's blocks are held by the cell and hold the grid weakly.

#include "picker/screens/FenwaAssetCellContent.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaProgressIccpView.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/Notification.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <functional>
#include <memory>
#include <string>

class ZKOSFenwaAssetIccpCell : public tov::CollectionViewCell {
public:
    static constexpr const char* kReloadNotification = "FENWA_PHOTO_PICKER_RELOAD_NOTIFICATION";

    static std::shared_ptr<ZKOSFenwaAssetIccpCell> create(const std::string& reuseIdentifier = {});
    ~ZKOSFenwaAssetIccpCell() override;
    std::string className() const override { return "ZKOSFenwaAssetIccpCell"; }

    const std::shared_ptr<ZKOSFenwaAssetIccpModel>& model() const { return m_model; }
    // Shows the item: requests its thumbnail, reads its size once, looks up the
    // processed icon and lays out its labels.
    void setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model);
    FenwaAssetModelMediaType type() const { return m_type; }
    void setType(FenwaAssetModelMediaType type);
    int64_t index() const { return m_index; }
    void setIndex(int64_t index);
    bool showSelectBtn() const { return m_showSelectBtn; }
    void setShowSelectBtn(bool show);
    bool allowPreview() const { return m_allowPreview; }
    void setAllowPreview(bool allow);
    bool allowPickingGif { false };
    bool allowPickingMultipleVideo { false };
    std::shared_ptr<tov::Image> photoSelImage;
    std::shared_ptr<tov::Image> photoDefImage;
    // The grid's selection handler, called with the select button's state before a tap.
    std::function<void(bool isSelected)> didSelectPhotoBlock;
    ZKOSFenwaImagePickerIccpController::AssetCellBlock assetCellDidSetModelBlock;
    ZKOSFenwaImagePickerIccpController::AssetCellBlock assetCellDidLayoutSubviewsBlock;

    const std::string& representedAssetIdentifier() const { return m_representedAssetIdentifier; }
    tov::ImageRequestID imageRequestID() const { return m_imageRequestID; }
    // The thumbnail shown is the final one for the current item (not the early,
    // degraded picture and not the previous item's).
    bool hasFinalThumbnail() const { return m_thumbnailIsFinal; }
    // The final thumbnail with as many pixels as the cell covers on a screen of the given
    // scale, or all the item has when it has fewer: what a user sees as done.
    bool showsSharpThumbnail(double scale) const;
    tov::ImageRequestID bigImageRequestID() const { return m_bigImageRequestID; }

    const std::shared_ptr<tov::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<tov::Button>& selectPhotoButton() const { return m_selectPhotoButton; }
    const std::shared_ptr<tov::ImageView>& selectImageView() const { return m_selectImageView; }
    const std::shared_ptr<tov::Label>& indexLabel() const { return m_indexLabel; }
    const std::shared_ptr<tov::Button>& cannotSelectLayerButton() const { return m_cannotSelectLayerButton; }
    const std::shared_ptr<tov::View>& bottomView() const { return m_bottomView; }
    const std::shared_ptr<tov::ImageView>& videoImgView() const { return m_videoImgView; }
    const std::shared_ptr<tov::Label>& fileSizeLabel() const { return m_fileSizeLabel; }
    const std::shared_ptr<tov::Label>& timeLength() const { return m_timeLength; }
    const std::shared_ptr<tov::Label>& resolutionLabel() const { return m_resolutionLabel; }
    const std::shared_ptr<tov::Label>& bitRateLabel() const { return m_bitRateLabel; }
    const std::shared_ptr<ZKOSFenwaProgressIccpView>& progressView() const { return m_progressView; }

    // The reload notification: redraws the index and the cannot-select cover when it
    // comes from this cell's own picker.
    void reload(const tov::Notification& notification);
    void selectPhotoButtonClick();
    void didTapImageView();
    // The iCloud check of a selected item.
    void requestBigImage();
    void cancelBigImageRequest();
    void hideProgressView();

    void layoutSubviews() override;
    void prepareForReuse() override;

protected:
    friend class tov::View;
    explicit ZKOSFenwaAssetIccpCell(const std::string& reuseIdentifier);

private:
    void buildViews();
    // The picker of the screen that shows this cell.
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> ownPicker() const;
    bool isSelectable() const;
    void applyContent(const FenwaAssetCellContent& content);
    ZKOSFenwaImagePickerIccpController::AssetCellViews hookViews();

    // Main thread only.
    std::shared_ptr<ZKOSFenwaAssetIccpModel> m_model;
    FenwaAssetModelMediaType m_type { FenwaAssetModelMediaType::Photo };
    int64_t m_index { 0 };
    bool m_showSelectBtn { false };
    bool m_allowPreview { false };
    std::string m_representedAssetIdentifier;
    tov::ImageRequestID m_imageRequestID { 0 };
    bool m_thumbnailIsFinal { false };
    // The width (points) the current thumbnail was asked for.
    double m_requestedWidth { 0 };
    tov::ImageRequestID m_bigImageRequestID { 0 };
    tov::ImageRequestID m_videoCheckRequestID { 0 };

    std::shared_ptr<tov::ImageView> m_imageView;
    std::shared_ptr<tov::TapGestureRecognizer> m_tapGesture;
    std::shared_ptr<tov::Button> m_selectPhotoButton;
    std::shared_ptr<tov::ImageView> m_selectImageView;
    std::shared_ptr<tov::Label> m_indexLabel;
    std::shared_ptr<tov::Button> m_cannotSelectLayerButton;
    std::shared_ptr<tov::View> m_bottomView;
    std::shared_ptr<tov::ImageView> m_videoImgView;
    std::shared_ptr<tov::Label> m_fileSizeLabel;
    std::shared_ptr<tov::Label> m_timeLength;
    std::shared_ptr<tov::Label> m_resolutionLabel;
    std::shared_ptr<tov::Label> m_bitRateLabel;
    std::shared_ptr<ZKOSFenwaProgressIccpView> m_progressView;
};
