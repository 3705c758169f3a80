#pragma once

// A row of the compress screen's list: one picked video, what it is now ("before")
// beside what the chosen settings will make of it ("after", the estimate), each half
// a thumbnail with its pixel size and frame rate at the bottom corners, the file size
// and the bit rate; between them the output size in percent of the source's, in
// "#FF8557" when the output would be larger. Tapping a thumbnail plays the source or
// asks for a short compressed preview. Assigning a model writes the asset's duration
// and pixel size into it, binds the thumbnail and rewrites the labels, which also
// follow the model on every layout pass.
// Main thread only; the table holds the row; the row holds its model, its delegate weakly.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/screens/ZKPreviewEmslTableViewCellDelegate.h"
#include "compression/screens/ZKThumbnailEmslBinder.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class ZKPreviewEmslTableViewCell : public tov::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "fileCellId";
    static constexpr double kRowHeight = 130;

    static std::shared_ptr<ZKPreviewEmslTableViewCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ZKPreviewEmslTableViewCell"; }

    const std::shared_ptr<ZKAssetEmslModel>& assetModel() const { return m_assetModel; }
    void setAssetModel(std::shared_ptr<ZKAssetEmslModel> model);
    std::shared_ptr<ZKPreviewEmslTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKPreviewEmslTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::string& representedAssetIdentifier() const { return m_binder->representedAssetIdentifier(); }
    tov::ImageRequestID imageRequestID() const { return m_binder->imageRequestID(); }
    const std::shared_ptr<ZKThumbnailEmslBinder>& thumbnailBinder() const { return m_binder; }
    // Tests hand a binder of their own (a fake picture source); the row wires it up.
    void setThumbnailBinder(std::shared_ptr<ZKThumbnailEmslBinder> binder);

    // Rewrites every label from the model.
    void updateViewDisplay();
    void onBeforePreviewButtonTouched();
    void onAfterPreviewButtonTouched();

    // The row's views.
    const std::shared_ptr<tov::ImageView>& beforeImageView() const { return m_beforeImageView; }
    const std::shared_ptr<tov::Label>& beforeVideoSizeLabel() const { return m_beforeVideoSizeLabel; }
    const std::shared_ptr<tov::Label>& beforeFrameRateLabel() const { return m_beforeFrameRateLabel; }
    const std::shared_ptr<tov::Label>& beforeVideoFileSizeLabel() const { return m_beforeVideoFileSizeLabel; }
    const std::shared_ptr<tov::Label>& beforeBitRateLabel() const { return m_beforeBitRateLabel; }
    const std::shared_ptr<tov::Label>& savePercentageLabel() const { return m_savePercentageLabel; }
    const std::shared_ptr<tov::ImageView>& afterImageView() const { return m_afterImageView; }
    const std::shared_ptr<tov::Label>& afterVideoSizeLabel() const { return m_afterVideoSizeLabel; }
    const std::shared_ptr<tov::Label>& afterFrameRateLabel() const { return m_afterFrameRateLabel; }
    const std::shared_ptr<tov::Label>& afterVideoFileSizeLabel() const { return m_afterVideoFileSizeLabel; }
    const std::shared_ptr<tov::Label>& afterBitRateLabel() const { return m_afterBitRateLabel; }
    const std::shared_ptr<tov::Button>& beforePreviewButton() const { return m_beforePreviewButton; }
    const std::shared_ptr<tov::Button>& afterPreviewButton() const { return m_afterPreviewButton; }

    void layoutSubviews() override;

protected:
    friend class tov::View;
    explicit ZKPreviewEmslTableViewCell(std::string reuseIdentifier);

private:
    void writeLabels();

    std::shared_ptr<ZKAssetEmslModel> m_assetModel;
    std::weak_ptr<ZKPreviewEmslTableViewCellDelegate> m_delegate;
    std::shared_ptr<ZKThumbnailEmslBinder> m_binder;

    std::shared_ptr<tov::ImageView> m_beforeImageView;
    std::shared_ptr<tov::Label> m_beforeVideoSizeLabel;
    std::shared_ptr<tov::Label> m_beforeFrameRateLabel;
    std::shared_ptr<tov::Label> m_beforeVideoFileSizeLabel;
    std::shared_ptr<tov::Label> m_beforeBitRateLabel;
    std::shared_ptr<tov::Label> m_savePercentageLabel;
    std::shared_ptr<tov::ImageView> m_afterImageView;
    std::shared_ptr<tov::Label> m_afterVideoSizeLabel;
    std::shared_ptr<tov::Label> m_afterFrameRateLabel;
    std::shared_ptr<tov::Label> m_afterVideoFileSizeLabel;
    std::shared_ptr<tov::Label> m_afterBitRateLabel;
    std::shared_ptr<tov::Button> m_beforePreviewButton;
    std::shared_ptr<tov::Button> m_afterPreviewButton;
};
