/*
 * Checks the insets twice: as pure arithmetic for each style, then as applied to a real button
 * together with its font and colours. The second test needs the real image, since its size enters
 * the expected numbers.
 */
#include "frame/ui/ZKOSImageTitleCataSpacing.h"

#include "frame/base/ZKColorConstructors.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using namespace ZKOSImageTitleCataSpacing;
using tov::EdgeInsets;

TEST(ZKOSImageTitleCataSpacing, InsetsForEachStyle)
{
    // Image 20 x 30, title 40 x 12, button 100 wide, spacing 10.
    struct Case {
        int style;
        EdgeInsets title;
        EdgeInsets image;
    };
    // Half the spacing is 5. Style 0 lifts the title by 30 + 5 + 2 = 37 and centres the image with
    // (100 - 20) / 2 = 40; style 3 shifts by 20 + 5 = 25 and 40 + 5 = 45. The styles 4 and -1 lie
    // just outside the enum on either side.
    const Case cases[] = {
        { 0, { 0, -20, -30 - 5 - 2, 0 }, { -13, 40, 0, 0 } },
        { 1, { 0, 5, 0, -5 }, { 0, -5, 0, 5 } },
        { 2, { -30 - 5, -20, 0, 0 }, { 0, 0, -12 - 5, -40 } },
        { 3, { 0, -25, 0, 25 }, { 0, 45, 0, -45 } },
        { 4, {}, {} },
        { -1, {}, {} },
    };
    for (const auto& c : cases) {
        // Adds the style to a failure message, as the cases share the same checks.
        SCOPED_TRACE(c.style);
        auto insets = insetsForStyle(c.style, { 20, 30 }, { 40, 12 }, 100, 10);
        EXPECT_EQ(insets.title, c.title);
        EXPECT_EQ(insets.image, c.image);
    }
}

TEST(ZKOSImageTitleCataSpacing, TheButtonGetsTheAppLookAndItsInsets)
{
    auto button = tov::Button::create({ 0, 0, 100, 60 });
    button->setTitle("Share", tov::ControlStateNormal);
    // A 25-point image: the image goes above the title, centred in the 100-point button.
    button->setImage(tov::ImageResources::named("zkos_eoes_tabbar_compress"), tov::ControlStateNormal);
    layoutButtonWithEdgeInsetsStyleImageTitleSpace(*button, 0, 6);
    const tov::Size imageSize = button->imageView()->frame().size;
    // Stops the test if the size differs, because the insets below are worked out from it: (100 -
    // 25) / 2 = 37.5, and half of 6 is 3.
    ASSERT_EQ(imageSize, (tov::Size { 25, 25 }));
    EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets { 0, -25, -25 - 3 - 2, 0 }));
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets { -13, 37.5, 0, 0 }));
    EXPECT_TRUE(button->titleLabel()->adjustsFontSizeToFitWidth());
    // The phone size, so the test expects a main screen whose idiom is not Pad.
    EXPECT_DOUBLE_EQ(button->titleLabel()->font().pointSize(), 11);
    EXPECT_EQ(button->titleColorForState(tov::ControlStateNormal), ZKColorConstructors::colorWithHexRGB("#0B61FF"));
    EXPECT_EQ(button->titleColorForState(tov::ControlStateDisabled), ZKColorConstructors::colorWithHexRGB("#7C7C7C"));
}
