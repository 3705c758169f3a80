/*
 * Computes title and image edge insets from plain sizes and applies them to a button. The layout
 * function works in a fixed order: it sets the font, lays the button out, measures, then writes
 * the insets. The title's natural size depends on the font and the image view's frame on the
 * layout, so measuring earlier would use stale sizes.
 */
#include "frame/ui/ZKOSImageTitleCataSpacing.h"

#include "frame/base/ZKColorConstructors.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace ZKOSImageTitleCataSpacing {

ImageTitleInsets insetsForStyle(int style, tov::Size imageSize, tov::Size titleSize, double buttonWidth, double space)
{
    const double iw = imageSize.width;
    const double ih = imageSize.height;
    const double lw = titleSize.width;
    const double lh = titleSize.height;
    const double half = space / 2;
    switch (style) {
    case ImageTop:
        // The image's top inset of -13 lifts it clear of the title in the app's tab-like buttons.
        return { { 0, -iw, -ih - half - 2, 0 }, { -13, (buttonWidth - iw) / 2, 0, 0 } };
    // Opposite insets of equal size shift a part without resizing its area. With space 10 the
    // title moves 5 right and the image 5 left, which opens a gap of 10.
    case ImageLeft:
        return { { 0, half, 0, -half }, { 0, -half, 0, half } };
    case ImageBottom:
        return { { -ih - half, -iw, 0, 0 }, { 0, 0, -lh - half, -lw } };
    case ImageRight:
        // Each part moves by the other's width plus half the space, so they swap sides: image 20
        // wide, title 40 wide and space 10 shift the title 25 left and the image 45 right.
        return { { 0, -iw - half, 0, iw + half }, { 0, lw + half, 0, -lw - half } };
    default:
        return {};
    }
}

void layoutButtonWithEdgeInsetsStyleImageTitleSpace(tov::Button& button, int style, double space)
{
    const auto& title = button.titleLabel();
    title->setAdjustsFontSizeToFitWidth(true);
    const bool tablet = tov::Screen::main().traits().idiom == tov::UserInterfaceIdiom::Pad;
    title->setFont(tov::Font::systemFont(tablet ? 13 : 11));
    button.setTitleColor(ZKColorConstructors::colorWithHexRGB("#0B61FF"), tov::ControlStateNormal);
    button.setTitleColor(ZKColorConstructors::colorWithHexRGB("#7C7C7C"), tov::ControlStateDisabled);
    button.layoutIfNeeded();
    const auto insets = insetsForStyle(style, button.imageView()->frame().size, title->intrinsicContentSize(), button.frame().size.width, space);
    button.setTitleEdgeInsets(insets.title);
    button.setImageEdgeInsets(insets.image);
}

}
