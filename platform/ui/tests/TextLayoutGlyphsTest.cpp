// Which characters the installed fonts cannot show: counted per layout and reported
// per drawn text. The fonts of the project's install step cover Latin, Greek,
// Cyrillic, Arabic, Hebrew, Thai and CJK, so only a code point no font has (an
// unassigned one) draws as a box.

#include "platform/ui/TextLayout.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace tov;

namespace {

void drawText(const std::string& text)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 60);
    cairo_t* cr = cairo_create(surface);
    TextLayout layout(AttributedString(text), Font::systemFont(17), Color::black(), 400, 1, LineBreakMode::TruncateTail,
        TextAlignment::Natural);
    layout.draw(cr, { 0, 0 });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}

TEST(TextLayoutGlyphs, EveryScriptOfTheAppsLanguagesHasItsGlyphs)
{
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        { "ar", "ضغط الفيديو" },
        { "he", "דחיסת סרטון" },
        { "th", "บีบอัดวิดีโอ" },
        { "ja", "動画を圧縮、マイ作品" },
        { "ko", "동영상 압축" },
        { "zh-Hant", "壓縮影片" },
        { "el", "Συμπίεση βίντεο" },
        { "ru", "Сжать видео" },
        { "vi", "Nén video, Tác phẩm của tôi" },
        { "keycap", "1\xEF\xB8\x8F\xE2\x83\xA3 x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TextLayout layout(AttributedString(c.text), Font::systemFont(17), Color::black(), 0, 1, LineBreakMode::Clip,
            TextAlignment::Natural);
        EXPECT_EQ(layout.missingGlyphCount(), 0);
    }
}

TEST(TextLayoutGlyphs, DrawnTextsWithBoxesAreReportedOnceUntilCleared)
{
    TextLayout::clearMissingGlyphReport();
    // U+0378 and U+0379 are unassigned: no font has them.
    const std::string boxes = "a\xCD\xB8\xCD\xB9";
    TextLayout layout(AttributedString(boxes), Font::systemFont(17), Color::black(), 0, 1, LineBreakMode::Clip,
        TextAlignment::Natural);
    EXPECT_EQ(layout.missingGlyphCount(), 2);

    drawText("Fine text");
    EXPECT_TRUE(TextLayout::textsWithMissingGlyphs().empty());
    drawText(boxes);
    drawText(boxes);
    EXPECT_EQ(TextLayout::textsWithMissingGlyphs(), std::vector<std::string> { boxes });
    TextLayout::clearMissingGlyphReport();
    EXPECT_TRUE(TextLayout::textsWithMissingGlyphs().empty());
}
