/*
 * Puts one zoomable photo view into a collection view page and connects the two. configSubviews()
 * creates the view and must run first, since the other methods use it without a null check. Models
 * and crop settings go down to the view, while taps and progress come back up through the blocks
 * that the pager sets on the page.
 */
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpCell.h"

#include "picker/screens/ZKOSFenwaPhotoPreviewIccpView.h"

std::shared_ptr<ZKOSFenwaPhotoPreviewIccpCell> ZKOSFenwaPhotoPreviewIccpCell::create(const std::string& reuseIdentifier)
{
    return makePage<ZKOSFenwaPhotoPreviewIccpCell>(reuseIdentifier);
}

void ZKOSFenwaPhotoPreviewIccpCell::configSubviews()
{
    m_previewView = ZKOSFenwaPhotoPreviewIccpView::create(bounds());
    // The page owns the view and the view holds these blocks, so they capture the page weakly to
    // avoid a cycle.
    std::weak_ptr<tov::View> weak = weak_from_this();
    m_previewView->singleTapGestureBlock = [weak] {
        auto page = std::static_pointer_cast<ZKOSFenwaPhotoPreviewIccpCell>(weak.lock());
        if (page && page->singleTapGestureBlock)
            page->singleTapGestureBlock();
    };
    m_previewView->imageProgressUpdateBlock = [weak](double progress) {
        auto page = std::static_pointer_cast<ZKOSFenwaPhotoPreviewIccpCell>(weak.lock());
        if (page && page->imageProgressUpdateBlock)
            page->imageProgressUpdateBlock(progress);
    };
    contentView()->addSubview(m_previewView);
}

void ZKOSFenwaPhotoPreviewIccpCell::setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model)
{
    // The base class takes its copy first; the pointer is then moved into the view and is empty
    // afterwards, so the two calls can't be swapped.
    ZKOSFenwaAssetPreviewIccpCell::setModel(model);
    m_previewView->setModel(std::move(model));
}

void ZKOSFenwaPhotoPreviewIccpCell::recoverSubviews()
{
    m_previewView->recoverSubviews();
}

void ZKOSFenwaPhotoPreviewIccpCell::layoutSubviews()
{
    ZKOSFenwaAssetPreviewIccpCell::layoutSubviews();
    m_previewView->setFrame(bounds());
}

bool ZKOSFenwaPhotoPreviewIccpCell::allowCrop() const { return m_previewView->allowCrop; }
void ZKOSFenwaPhotoPreviewIccpCell::setAllowCrop(bool allowCrop) { m_previewView->allowCrop = allowCrop; }
bool ZKOSFenwaPhotoPreviewIccpCell::scaleAspectFillCrop() const { return m_previewView->scaleAspectFillCrop; }
void ZKOSFenwaPhotoPreviewIccpCell::setScaleAspectFillCrop(bool value) { m_previewView->scaleAspectFillCrop = value; }
tov::Rect ZKOSFenwaPhotoPreviewIccpCell::cropRect() const { return m_previewView->cropRect; }
void ZKOSFenwaPhotoPreviewIccpCell::setCropRect(const tov::Rect& cropRect) { m_previewView->cropRect = cropRect; }
