#pragma once

// A row of the video result screen: one compressed video, the written file ("after":
// its thumbnail with pixel size and play length at the bottom corners, "Compressed:"
// and its real size, where it was stored, share and save buttons) beside the source
// still in Photos ("before": thumbnail, size and length, its file size, a button to
// remove it). Both thumbnails show the source asset's picture, bound through the
// thumbnail binder. Every tap goes to the delegate with the row; the row only shows
// and reports, and writes nothing into the model.
// Main thread only; the table holds the row; the row holds its model, its delegate weakly.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/screens/ZKBrimvaleEndEmslTableViewCellDelegate.h"
#include "compression/screens/ZKThumbnailEmslBinder.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class ZKBrimvaleEndEmslTableViewCell : public tov::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "videosCellId";
    static constexpr double kRowHeight = 130;
    // The width of the picture asked for, in points.
    static constexpr double kThumbnailRequestWidth = 120;

    static std::shared_ptr<ZKBrimvaleEndEmslTableViewCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ZKBrimvaleEndEmslTableViewCell"; }

    const std::shared_ptr<ZKAssetEmslModel>& assetModel() const { return m_assetModel; }
    // Every assignment (the same model too) configures the row again; none stores none
    // and changes nothing on screen.
    void setAssetModel(std::shared_ptr<ZKAssetEmslModel> model);
    std::shared_ptr<ZKBrimvaleEndEmslTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKBrimvaleEndEmslTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::string& representedAssetIdentifier() const { return m_binder->representedAssetIdentifier(); }
    tov::ImageRequestID imageRequestID() const { return m_binder->imageRequestID(); }
    const std::shared_ptr<ZKThumbnailEmslBinder>& thumbnailBinder() const { return m_binder; }
    void setThumbnailBinder(std::shared_ptr<ZKThumbnailEmslBinder> binder);

    void onAfterPreviewButtonTouched();
    void onAfterShareButtonTouched();
    void onAfterSaveButtonTouched();
    void onBeforePreviewButtonTouched();
    void onBeforeDeleteButtonTouched();

    const std::shared_ptr<tov::ImageView>& afterIconImageView() const { return m_afterIconImageView; }
    const std::shared_ptr<tov::Button>& afterPreviewButton() const { return m_afterPreviewButton; }
    const std::shared_ptr<tov::Label>& afterResolutionLabel() const { return m_afterResolutionLabel; }
    const std::shared_ptr<tov::Label>& afterTimeLengthLabel() const { return m_afterTimeLengthLabel; }
    const std::shared_ptr<tov::Label>& afterCompressedLabel() const { return m_afterCompressedLabel; }
    const std::shared_ptr<tov::Label>& afterFilePathLabel() const { return m_afterFilePathLabel; }
    const std::shared_ptr<tov::Button>& afterShareButton() const { return m_afterShareButton; }
    const std::shared_ptr<tov::Label>& afterShareLabel() const { return m_afterShareLabel; }
    const std::shared_ptr<tov::Button>& afterSaveButton() const { return m_afterSaveButton; }
    const std::shared_ptr<tov::Label>& afterSaveLabel() const { return m_afterSaveLabel; }
    const std::shared_ptr<tov::ImageView>& beforeIconImageView() const { return m_beforeIconImageView; }
    const std::shared_ptr<tov::Button>& beforePreviewButton() const { return m_beforePreviewButton; }
    const std::shared_ptr<tov::Label>& beforeResolutionLabel() const { return m_beforeResolutionLabel; }
    const std::shared_ptr<tov::Label>& beforeTimeLengthLabel() const { return m_beforeTimeLengthLabel; }
    const std::shared_ptr<tov::Label>& beforeOriginalLabel() const { return m_beforeOriginalLabel; }
    const std::shared_ptr<tov::Label>& beforeFileSizeLabel() const { return m_beforeFileSizeLabel; }
    const std::shared_ptr<tov::Button>& beforeDeleteButton() const { return m_beforeDeleteButton; }
    const std::shared_ptr<tov::Label>& beforeDeleteLabel() const { return m_beforeDeleteLabel; }

    void layoutSubviews() override;

protected:
    friend class tov::View;
    explicit ZKBrimvaleEndEmslTableViewCell(std::string reuseIdentifier);
    // Fills the row from the model (set, not null).
    virtual void configure();
    // Where the source asset's picture goes (both thumbnails here), and its blanking.
    virtual void showSourceImage(const ZKThumbnailEmslBinder::ImagePointer& image);
    virtual void clearSourceImage();

private:
    std::shared_ptr<ZKAssetEmslModel> m_assetModel;
    std::weak_ptr<ZKBrimvaleEndEmslTableViewCellDelegate> m_delegate;
    std::shared_ptr<ZKThumbnailEmslBinder> m_binder;

    std::shared_ptr<tov::ImageView> m_afterIconImageView;
    std::shared_ptr<tov::Button> m_afterPreviewButton;
    std::shared_ptr<tov::Label> m_afterResolutionLabel;
    std::shared_ptr<tov::Label> m_afterTimeLengthLabel;
    std::shared_ptr<tov::Label> m_afterCompressedLabel;
    std::shared_ptr<tov::Label> m_afterFilePathLabel;
    std::shared_ptr<tov::Button> m_afterShareButton;
    std::shared_ptr<tov::Label> m_afterShareLabel;
    std::shared_ptr<tov::Button> m_afterSaveButton;
    std::shared_ptr<tov::Label> m_afterSaveLabel;
    std::shared_ptr<tov::ImageView> m_beforeIconImageView;
    std::shared_ptr<tov::Button> m_beforePreviewButton;
    std::shared_ptr<tov::Label> m_beforeResolutionLabel;
    std::shared_ptr<tov::Label> m_beforeTimeLengthLabel;
    std::shared_ptr<tov::Label> m_beforeOriginalLabel;
    std::shared_ptr<tov::Label> m_beforeFileSizeLabel;
    std::shared_ptr<tov::Button> m_beforeDeleteButton;
    std::shared_ptr<tov::Label> m_beforeDeleteLabel;
};
