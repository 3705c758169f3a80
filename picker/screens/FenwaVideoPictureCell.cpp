/*
 * Creates the cell in two steps, construction and then its image view, and afterwards only resizes
 * that view and empties it between uses.
 */
#include "picker/screens/FenwaVideoPictureCell.h"

#include "platform/ui/ImageView.h"

std::shared_ptr<FenwaVideoPictureCell> FenwaVideoPictureCell::create(const std::string& reuseIdentifier)
{
    auto cell = make<FenwaVideoPictureCell>(tov::Rect {}, reuseIdentifier);
    cell->initSubViews();
    return cell;
}

FenwaVideoPictureCell::FenwaVideoPictureCell(const std::string& reuseIdentifier)
    : tov::CollectionViewCell(reuseIdentifier)
{
}

void FenwaVideoPictureCell::initSubViews()
{
    m_imgView = tov::ImageView::create();
    m_imgView->setContentMode(tov::ContentMode::ScaleAspectFill);
    m_imgView->setClipsToBounds(true);
    contentView()->addSubview(m_imgView);
}

void FenwaVideoPictureCell::prepareForReuse()
{
    tov::CollectionViewCell::prepareForReuse();
    // Without this a reused cell would show its previous frame until a new image is set.
    m_imgView->setImage(nullptr);
}

void FenwaVideoPictureCell::layoutSubviews()
{
    tov::CollectionViewCell::layoutSubviews();
    m_imgView->setFrame(contentView()->bounds());
}
