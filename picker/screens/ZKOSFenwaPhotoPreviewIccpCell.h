#pragma once

// The photo page of the preview pager: a zoomable photo view filling the page, whose
// single tap and download progress the page passes on. Crop settings go straight to
// the view. Main thread only; the pager's collection view holds it.

#include "picker/screens/ZKOSFenwaAssetPreviewIccpCell.h"
#include "platform/graphics/Geometry.h"

class ZKOSFenwaPhotoPreviewIccpView;

class ZKOSFenwaPhotoPreviewIccpCell : public ZKOSFenwaAssetPreviewIccpCell {
public:
    static std::shared_ptr<ZKOSFenwaPhotoPreviewIccpCell> create(const std::string& reuseIdentifier = {});
    std::string className() const override { return "ZKOSFenwaPhotoPreviewIccpCell"; }

    const std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView>& previewView() const { return m_previewView; }
    std::function<void(double progress)> imageProgressUpdateBlock;

    bool allowCrop() const;
    void setAllowCrop(bool allowCrop);
    bool scaleAspectFillCrop() const;
    void setScaleAspectFillCrop(bool scaleAspectFillCrop);
    tov::Rect cropRect() const;
    void setCropRect(const tov::Rect& cropRect);

    // Back to the minimum zoom.
    void recoverSubviews();

    void configSubviews() override;
    void setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model) override;
    void layoutSubviews() override;

protected:
    friend class tov::View;
    using ZKOSFenwaAssetPreviewIccpCell::ZKOSFenwaAssetPreviewIccpCell;

private:
    std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView> m_previewView;
};
