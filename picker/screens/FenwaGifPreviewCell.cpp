/*
 * Wraps a photo preview view in a pager page, passing the model, size and single tap between the
 * two. configSubviews must run before setModel or layoutSubviews, since both use the view it
 * creates.
 */
#include "picker/screens/FenwaGifPreviewCell.h"

#include "picker/screens/ZKOSFenwaPhotoPreviewIccpView.h"

std::shared_ptr<FenwaGifPreviewCell> FenwaGifPreviewCell::create(const std::string& reuseIdentifier)
{
    return makePage<FenwaGifPreviewCell>(reuseIdentifier);
}

void FenwaGifPreviewCell::configSubviews()
{
    m_previewView = ZKOSFenwaPhotoPreviewIccpView::create(bounds());
    // The page owns the view and the view holds this block, so a strong capture would keep both
    // alive for good.
    std::weak_ptr<tov::View> weak = weak_from_this();
    m_previewView->singleTapGestureBlock = [weak] {
        auto page = std::static_pointer_cast<FenwaGifPreviewCell>(weak.lock());
        if (page && page->singleTapGestureBlock)
            page->singleTapGestureBlock();
    };
    contentView()->addSubview(m_previewView);
}

void FenwaGifPreviewCell::setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model)
{
    // The base class gets a copy of the pointer first, because the next line moves it away.
    ZKOSFenwaAssetPreviewIccpCell::setModel(model);
    m_previewView->setModel(std::move(model));
}

void FenwaGifPreviewCell::layoutSubviews()
{
    ZKOSFenwaAssetPreviewIccpCell::layoutSubviews();
    m_previewView->setFrame(bounds());
}
