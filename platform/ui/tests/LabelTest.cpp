/*
 * Checks how labels choose fonts, measure, wrap, shrink, align and draw their text. The measuring
 * tests ask the label directly and need no window. The drawing tests render a white window
 * headlessly and look for ink, meaning pixels clearly darker than or different from white, so they
 * check where text lands and not its exact shape. The expected family name depends on the fonts
 * installed on the machine.
 */
#include "platform/ui/Label.h"

#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Counts pixels in the rectangle (points) whose colour differs clearly from white.
int inkedPixels(const Snapshot& s, const Rect& r)
{
    int count = 0;
    // Steps by one pixel, which is 1 / scale points. At scale 2, a 160 x 40 rectangle is read at
    // 320 x 80 positions.
    for (double y = r.minY(); y < r.maxY(); y += 1.0 / s.scale()) {
        for (double x = r.minX(); x < r.maxX(); x += 1.0 / s.scale()) {
            const Color c = s.colorAt({ x, y });
            // White sums to 3, so 2.4 leaves out faint antialiased edges. Colours count as ink
            // too: pure red sums to 1.
            if (c.redComponent() + c.greenComponent() + c.blueComponent() < 2.4)
                ++count;
        }
    }
    return count;
}

}

TEST(Font, NamedFontsMapToInstalledFamiliesAndUnknownNamesGiveNone)
{
    auto helvetica = Font::named("HelveticaNeue", 14);
    ASSERT_TRUE(helvetica);
    EXPECT_EQ(helvetica->familyName(), "Noto Sans");
    auto gill = Font::named("GillSans-Bold", 20);
    ASSERT_TRUE(gill);
    EXPECT_EQ(gill->weight(), FontWeight::Bold);
    EXPECT_FALSE(Font::named("NoSuchFontAnywhere", 12));
    // Line height should grow with the font size; half a point is left for rounding.
    EXPECT_NEAR(Font::systemFont(20).lineHeight(), 2 * Font::systemFont(10).lineHeight(), 0.5);
}

TEST(Label, MeasuresWithinAWidthAndWrapsOnlyWhenAllowed)
{
    auto label = Label::create();
    label->setText("The quick brown fox jumps over the lazy dog");
    // A new label is limited to one line, so the offered width of 100 does not narrow the result.
    const Size oneLine = label->sizeThatFits({ 100, 0 });
    EXPECT_GT(oneLine.width, 200) << "one line ignores the width";
    // Zero lifts the limit on the number of lines, which lets the width take effect.
    label->setNumberOfLines(0);
    const Size wrapped = label->sizeThatFits({ 100, 0 });
    EXPECT_LE(wrapped.width, 100);
    EXPECT_GT(wrapped.height, 3 * oneLine.height);
    label->sizeToFit();
    // Measuring again at the size just set must give that same size, otherwise repeated fitting
    // would make the label drift.
    EXPECT_EQ(label->frame().size, label->sizeThatFits(label->bounds().size));
}

TEST(Label, TruncatesOrShrinksWhenTheTextIsTooWide)
{
    auto label = Label::create(Rect(0, 0, 100, 30));
    label->setText("A rather long title that does not fit");
    EXPECT_TRUE(label->isTruncated());
    // 17 is the label's default size; being too wide does not change it until shrinking is turned
    // on.
    EXPECT_EQ(label->effectiveFontSize(), 17);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.3);
    EXPECT_LT(label->effectiveFontSize(), 17);
    // The floor is 17 x 0.3 = 5.1 points. The title has to fit somewhere between that and 17, and
    // then it no longer counts as truncated.
    EXPECT_GE(label->effectiveFontSize(), 17 * 0.3);
    EXPECT_FALSE(label->isTruncated());
    // The minimum scale is a floor: a text too long even at the minimum truncates.
    label->setText(std::string(200, 'W'));
    EXPECT_DOUBLE_EQ(label->effectiveFontSize(), 17 * 0.3);
    EXPECT_TRUE(label->isTruncated());
}

TEST(Label, DrawsCjkEmojiAndAttributedRunsWithFontFallback)
{
    auto window = Window::create(Rect(0, 0, 300, 200));
    window->setBackgroundColor(Color::white());
    auto cjk = Label::create(Rect(10, 10, 280, 40));
    cjk->setText("压缩视频");
    cjk->setFont(Font::systemFont(30));
    auto emoji = Label::create(Rect(10, 60, 280, 40));
    emoji->setText("🍎");
    emoji->setFont(Font::systemFont(30));
    auto runs = Label::create(Rect(10, 110, 280, 40));
    AttributedString text;
    // The two runs carry different colours inside one label, and the scan below has to find both.
    text.append("RED", Color::red(), Font::boldSystemFont(30));
    text.append(" BLUE", Color::blue());
    runs->setAttributedText(text);
    window->addSubview(cjk);
    window->addSubview(emoji);
    window->addSubview(runs);
    auto s = HeadlessHost::render(*window, 2).releaseValue();
    // The threshold is low next to the 25600 positions read, so it tells drawn glyphs from a blank
    // area without depending on the font's weight.
    EXPECT_GT(inkedPixels(*s, Rect(10, 10, 160, 40)), 200) << "CJK glyphs come from a fallback font";
    EXPECT_GT(inkedPixels(*s, Rect(10, 60, 60, 40)), 200) << "the emoji is drawn";
    // A colour emoji has colour in it, not only black.
    bool colourful = false;
    // Half a point is one pixel at scale 2. Both loops end as soon as a coloured pixel is found.
    for (double x = 10; x < 50 && !colourful; x += 0.5) {
        for (double y = 60; y < 100 && !colourful; y += 0.5) {
            const Color c = s->colorAt({ x, y });
            // Grey, black and white have equal channels, so a gap of more than 0.3 needs real
            // colour.
            colourful = std::abs(c.redComponent() - c.blueComponent()) > 0.3 || std::abs(c.greenComponent() - c.blueComponent()) > 0.3;
        }
    }
    EXPECT_TRUE(colourful);
    bool sawRed = false, sawBlue = false;
    for (double x = 10; x < 290; x += 0.5) {
        for (double y = 115; y < 145; y += 0.5) {
            const Color c = s->colorAt({ x, y });
            // The limits on the other two channels leave out edge pixels blended with white:
            // half-covered red is about (1, 0.5, 0.5). One fully covered pixel is enough.
            sawRed |= c.redComponent() > 0.8 && c.blueComponent() < 0.2 && c.greenComponent() < 0.2;
            sawBlue |= c.blueComponent() > 0.8 && c.redComponent() < 0.2 && c.greenComponent() < 0.2;
        }
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlue);
}

// An alignment is a side of the label, whatever the text's direction: a right-aligned
// Arabic or Hebrew label ends at the right edge as an English one does (layout stays
// left to right), and a centred one sits in the middle.
TEST(Label, AlignsRightToLeftTextToTheSameSideAsLeftToRightText)
{
    struct Case {
        const char* text;
        TextAlignment alignment;
        int third; // 0 left, 1 middle, 2 right
    };
    // The same Arabic text is aligned to all three places, so a label that followed the text's
    // direction would fail at least one case.
    const Case cases[] = {
        { "Free space", TextAlignment::Right, 2 },
        { "المساحة المتاحة", TextAlignment::Right, 2 },
        { "שטח פנוי", TextAlignment::Right, 2 },
        { "Free space", TextAlignment::Left, 0 },
        { "المساحة المتاحة", TextAlignment::Left, 0 },
        { "المساحة المتاحة", TextAlignment::Center, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " aligned " + std::to_string(static_cast<int>(c.alignment)));
        auto window = Window::create(Rect(0, 0, 600, 40));
        window->setBackgroundColor(Color::white());
        auto label = Label::create(Rect(0, 0, 600, 40));
        label->setText(c.text);
        label->setTextAlignment(c.alignment);
        window->addSubview(label);
        auto s = HeadlessHost::render(*window, 1).releaseValue();
        // The label is 600 points wide and is read in thirds of 200. The other two thirds must
        // have no ink at all, so this works only for texts that are narrower than 200 points.
        for (int third = 0; third < 3; ++third) {
            const int ink = inkedPixels(*s, Rect(200 * third, 0, 200, 40));
            if (third == c.third)
                EXPECT_GT(ink, 20) << "third " << third;
            else
                EXPECT_EQ(ink, 0) << "third " << third;
        }
    }
}

// A one-line label whose line is taller than its bounds (a Japanese font's line in a
// label sized for Latin text) keeps its glyphs in the middle, not cut at the bottom.
TEST(Label, ALineTallerThanItsLabelStaysCentredAndWhole)
{
    for (const char* text : { "Start 0:00", "開始 0:00", "終了 0:04" }) {
        SCOPED_TRACE(text);
        auto window = Window::create(Rect(0, 0, 200, 60));
        window->setBackgroundColor(Color::white());
        // The label covers y 20 to 36, with 20 points of window above it and 24 below, so glyphs
        // drawn outside it would be seen.
        auto label = Label::create(Rect(10, 20, 180, 16));
        label->setFont(Font::systemFont(14));
        label->setText(text);
        window->addSubview(label);
        // Without this the case would prove nothing, since a line that fits needs no special
        // placing.
        ASSERT_GT(label->sizeThatFits({ 0, 0 }).height, 16) << "the line is taller than the label";
        // At scale 4 a pixel is 0.25 points, the step of the scan below, so each pass reads one
        // row of pixels.
        auto s = HeadlessHost::render(*window, 4).releaseValue();
        double first = -1, last = -1;
        for (double y = 0; y < 60; y += 0.25) {
            if (inkedPixels(*s, Rect(0, y, 200, 0.25)) > 0) {
                if (first < 0)
                    first = y;
                // Holds the lower edge of the last inked row, not its top, so it can be compared
                // with the label's bottom edge.
                last = y + 0.25;
            }
        }
        ASSERT_GE(first, 0) << "the text is drawn";
        EXPECT_GT(first, 20) << "room above the glyphs";
        // Glyphs cut off at the label's bottom would leave ink in its last row, making this
        // exactly 36 and failing the check.
        EXPECT_LT(last, 36) << "the glyphs end above the label's bottom edge";
        // Ink from 23 to 34, for example, leaves 3 above and 2 below. The margin of 3 allows for
        // glyphs that do not fill their line evenly.
        EXPECT_NEAR(first - 20, 36 - last, 3) << "as much room above as below";
    }
}
