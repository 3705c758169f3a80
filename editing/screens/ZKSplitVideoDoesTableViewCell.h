#pragma once

// A row of the split result screen: one written segment with its first picture (a
// play button over it), its length as m:ss and its file size, and a save button with
// its caption at the right. The row reads the file once per model and only reports
// taps to its delegate. Main thread only; the table holds the row.

#include "compression/engine/ZKAssetEmslModel.h"
#include "editing/screens/ZKSplitVideoDoesTableViewCellDelegate.h"

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace tov {
class Button;
class Image;
class ImageView;
class Label;
}

class ZKSplitVideoDoesTableViewCell : public tov::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "splitVideoCellId";
    static constexpr double kRowHeight = 100;
    static constexpr double kThumbnailSize = 80;

    static std::shared_ptr<ZKSplitVideoDoesTableViewCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ZKSplitVideoDoesTableViewCell"; }

    const std::shared_ptr<ZKAssetEmslModel>& model() const { return m_model; }
    // Fills the row from the model's written file.
    void setModel(std::shared_ptr<ZKAssetEmslModel> model);
    std::shared_ptr<ZKSplitVideoDoesTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKSplitVideoDoesTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }

    // The picture of the file at seconds, or none; sets the length and size labels.
    std::shared_ptr<tov::Image> thumbnailImageForVideoAtTime(const std::string& fileURL, double seconds);

    void onAfterPlayButtonTouched();
    void onSaveVideoButtonTouched();

    const std::shared_ptr<tov::ImageView>& mImageView() const { return m_imageView; }
    const std::shared_ptr<tov::Label>& timeLengthLabel() const { return m_timeLengthLabel; }
    const std::shared_ptr<tov::Label>& afterVideoSizeLabel() const { return m_afterVideoSizeLabel; }
    const std::shared_ptr<tov::View>& afterView() const { return m_afterView; }
    const std::shared_ptr<tov::Label>& saveLabel() const { return m_saveLabel; }
    const std::shared_ptr<tov::Button>& playButton() const { return m_playButton; }
    const std::shared_ptr<tov::Button>& saveButton() const { return m_saveButton; }

    void layoutSubviews() override;

protected:
    friend class tov::View;
    explicit ZKSplitVideoDoesTableViewCell(std::string reuseIdentifier);

private:
    std::shared_ptr<ZKAssetEmslModel> m_model;
    std::weak_ptr<ZKSplitVideoDoesTableViewCellDelegate> m_delegate;
    std::shared_ptr<tov::View> m_afterView;
    std::shared_ptr<tov::ImageView> m_imageView;
    std::shared_ptr<tov::Button> m_playButton;
    std::shared_ptr<tov::Label> m_timeLengthLabel;
    std::shared_ptr<tov::Label> m_afterVideoSizeLabel;
    std::shared_ptr<tov::Button> m_saveButton;
    std::shared_ptr<tov::Label> m_saveLabel;
};
