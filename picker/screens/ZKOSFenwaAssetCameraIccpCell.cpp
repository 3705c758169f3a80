/*
 * Builds a collection cell around a single image view, which each layout pass stretches over the
 * cell's whole bounds; no picture is set here, callers reach the view through imageView().
 */
#include "picker/screens/ZKOSFenwaAssetCameraIccpCell.h"

std::shared_ptr<ZKOSFenwaAssetCameraIccpCell> ZKOSFenwaAssetCameraIccpCell::create(const std::string& reuseIdentifier)
{
    return make<ZKOSFenwaAssetCameraIccpCell>({}, reuseIdentifier);
}

ZKOSFenwaAssetCameraIccpCell::ZKOSFenwaAssetCameraIccpCell(const std::string& reuseIdentifier)
    : CollectionViewCell(reuseIdentifier)
    , m_imageView(tov::ImageView::create())
{
    setBackgroundColor(tov::Color::white());
    // Aspect fill can make a picture larger than its view, so the overflow is cut here.
    setClipsToBounds(true);
    m_imageView->setBackgroundColor(tov::Color::white().withAlphaComponent(0.5));
    m_imageView->setContentMode(tov::ContentMode::ScaleAspectFill);
    contentView()->addSubview(m_imageView);
}

void ZKOSFenwaAssetCameraIccpCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    m_imageView->setFrame(bounds());
}
