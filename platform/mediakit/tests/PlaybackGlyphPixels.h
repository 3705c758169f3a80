#pragma once

// Reads the toolkit's play/pause glyph off a screenshot, where the button's image
// view shows it: the play triangle is white in its middle and dark where the left
// pause bar would be; the pause glyph is the other way round (dark between its bars,
// white on them). A word drawn in the button's place fails one of the two.

#include "platform/mediakit/PlaybackGlyph.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/UITestDriver.h"

#include <gtest/gtest.h>

namespace tov::test {

inline bool isNearlyWhite(const Color& c)
{
    return c.redComponent() > 0.9 && c.greenComponent() > 0.9 && c.blueComponent() > 0.9;
}

inline void expectPlaybackGlyph(const UITestDriver& driver, const Snapshot& shot, const Button& button, PlaybackGlyphKind kind)
{
    ASSERT_TRUE(button.titleLabel()->text().empty()) << "the button shows the word \"" << button.titleLabel()->text() << "\"";
    const auto& imageView = *button.imageView();
    ASSERT_TRUE(imageView.image()) << "the button shows no glyph";
    const double side = imageView.bounds().size.width;
    const Point centre = driver.centerOf(imageView);
    const Color middle = shot.colorAt(centre);
    const Color leftBar = shot.colorAt({ centre.x - side * 0.14, centre.y });
    const bool play = kind == PlaybackGlyphKind::Play;
    EXPECT_EQ(isNearlyWhite(middle), play) << (play ? "play" : "pause") << " glyph's middle";
    EXPECT_EQ(isNearlyWhite(leftBar), !play) << (play ? "play" : "pause") << " glyph's left bar";
}

}
