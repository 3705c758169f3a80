#pragma once

// The GIF page of the preview pager: a photo view filling the page that plays the
// model's GIF; its single tap is the page's. The pager sets the view's iCloud
// callback. Main thread only; the pager's collection view holds it.

#include "picker/screens/ZKOSFenwaAssetPreviewIccpCell.h"

class ZKOSFenwaPhotoPreviewIccpView;

class FenwaGifPreviewCell : public ZKOSFenwaAssetPreviewIccpCell {
public:
    static std::shared_ptr<FenwaGifPreviewCell> create(const std::string& reuseIdentifier = {});
    std::string className() const override { return "FenwaGifPreviewCell"; }

    const std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView>& previewView() const { return m_previewView; }

    void configSubviews() override;
    void setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model) override;
    void layoutSubviews() override;

protected:
    friend class tov::View;
    using ZKOSFenwaAssetPreviewIccpCell::ZKOSFenwaAssetPreviewIccpCell;

private:
    std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView> m_previewView;
};
