#pragma once

// A row of the batch image screen: the photo's thumbnail (the screen puts the picture
// in), its pixel size and file size, and the target pixel size with the estimated
// size ("≈"); sizes in decimal units, like every other screen's. A tap on the thumbnail goes to the delegate. The row only shows: it
// writes nothing into the model. Main thread only; the table holds the row.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/screens/ZKBatchCompressImageTableViewCellDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class ZKBatchCompressImageTableViewCell : public tov::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "fileCellId";
    static constexpr double kRowHeight = 120;

    static std::shared_ptr<ZKBatchCompressImageTableViewCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ZKBatchCompressImageTableViewCell"; }

    const std::shared_ptr<ZKAssetEmslModel>& assetModel() const { return m_assetModel; }
    // Fills the four labels from the model (none: labels kept).
    void setAssetModel(std::shared_ptr<ZKAssetEmslModel> model);
    std::shared_ptr<ZKBatchCompressImageTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKBatchCompressImageTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }
    // The photo the screen asked a thumbnail for last; a late picture for another one is dropped.
    std::string representedAssetIdentifier;

    void onPreviewImageViewTapped();

    const std::shared_ptr<tov::ImageView>& previewImageView() const { return m_previewImageView; }
    const std::shared_ptr<tov::Label>& beforeDimensionsLabel() const { return m_beforeDimensionsLabel; }
    const std::shared_ptr<tov::Label>& beforeImageSizeLabel() const { return m_beforeImageSizeLabel; }
    const std::shared_ptr<tov::Label>& afterDimensionsLabel() const { return m_afterDimensionsLabel; }
    const std::shared_ptr<tov::Label>& afterImageSizeLabel() const { return m_afterImageSizeLabel; }

    void layoutSubviews() override;

protected:
    friend class tov::View;
    explicit ZKBatchCompressImageTableViewCell(std::string reuseIdentifier);

private:
    std::shared_ptr<ZKAssetEmslModel> m_assetModel;
    std::weak_ptr<ZKBatchCompressImageTableViewCellDelegate> m_delegate;
    std::shared_ptr<tov::ImageView> m_previewImageView;
    std::shared_ptr<tov::Label> m_beforeDimensionsLabel;
    std::shared_ptr<tov::Label> m_beforeImageSizeLabel;
    std::shared_ptr<tov::Label> m_arrowLabel;
    std::shared_ptr<tov::Label> m_afterDimensionsLabel;
    std::shared_ptr<tov::Label> m_afterImageSizeLabel;
};
