/*
 * Lets the base button place its title and image, then moves both sideways so that the pair is
 * centred; sizes and vertical positions stay.
 */
#include "picker/screens/ZKAlbumTitleDvvlButton.h"

namespace {

constexpr double kGap = 5;

}

std::shared_ptr<ZKAlbumTitleDvvlButton> ZKAlbumTitleDvvlButton::create(const tov::Rect& frame)
{
    return make<ZKAlbumTitleDvvlButton>(frame);
}

ZKAlbumTitleDvvlButton::ZKAlbumTitleDvvlButton()
    : Button(tov::ButtonType::Custom)
{
}

void ZKAlbumTitleDvvlButton::layoutSubviews()
{
    Button::layoutSubviews();
    const auto& title = titleLabel();
    const auto& image = imageView();
    tov::Rect titleFrame = title->frame();
    tov::Rect imageFrame = image->frame();
    // With a width of 200, a title of 80 and an image of 15, the title starts at (200 - 100) / 2 =
    // 50 and the image at 135.
    titleFrame.origin.x = (bounds().width() - (titleFrame.width() + imageFrame.width() + kGap)) / 2;
    imageFrame.origin.x = titleFrame.origin.x + titleFrame.width() + kGap;
    title->setFrame(titleFrame);
    image->setFrame(imageFrame);
}
