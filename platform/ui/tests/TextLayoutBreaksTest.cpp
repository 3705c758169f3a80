// Where wrapped lines break: between Japanese phrases when the app runs in Japanese
// (a line never ends inside a word such as ファイルサイズ), and inside a phrase only
// when the phrase alone is wider than the line.

#include "platform/foundation/Locale.h"
#include "platform/ui/PhraseBreaker.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// The home screen's first tile subtitle in Japanese, and its phrases.
const std::string kSubtitle = "解像度、フレームレート、ビットレートを設定してファイルサイズを削減";
const std::vector<std::string> kPhrases = { "解像度、", "フレームレート、", "ビットレートを", "設定して", "ファイルサイズを", "削減" };

std::vector<size_t> phraseStarts()
{
    std::vector<size_t> starts;
    size_t at = 0;
    for (const auto& phrase : kPhrases) {
        starts.push_back(at);
        at += phrase.size();
    }
    return starts;
}

}

TEST(TextLayoutBreaks, JapaneseFindsItsPhrases)
{
    auto ranges = PhraseBreaker::unbreakableRanges(kSubtitle, "ja");
    ASSERT_EQ(ranges.size(), kPhrases.size());
    for (size_t i = 0; i < ranges.size(); ++i)
        EXPECT_EQ(kSubtitle.substr(ranges[i].first, ranges[i].second - ranges[i].first), kPhrases[i]);
    EXPECT_TRUE(PhraseBreaker::unbreakableRanges(kSubtitle, "zh-Hans").empty()) << "Chinese keeps its breaks";
    EXPECT_TRUE(PhraseBreaker::unbreakableRanges("Set resolution, frame rate", "ja").empty());
}

TEST(TextLayoutBreaks, JapaneseLinesEndBetweenPhrases)
{
    Locale::setPreferredLanguagesOverride(std::vector<std::string> { "ja" });
    const auto allowed = phraseStarts();
    // A phone's tile subtitle (155 points), and others at least as wide as the widest
    // phrase.
    for (double width : { 120.0, 155.0, 200.0 }) {
        SCOPED_TRACE(width);
        TextLayout layout(AttributedString(kSubtitle), Font::systemFont(14), Color::black(), width, 0, LineBreakMode::WordWrap,
            TextAlignment::Natural);
        EXPECT_GT(layout.lineCount(), 1);
        EXPECT_LE(layout.size().width, width);
        for (size_t start : layout.lineStarts())
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), start), allowed.end()) << "a line starts inside a phrase at byte " << start;
    }
}

TEST(TextLayoutBreaks, APhraseWiderThanTheLineStillBreaksInsideAndOnlyThatOne)
{
    Locale::setPreferredLanguagesOverride(std::vector<std::string> { "ja" });
    for (double width : { 40.0, 80.0 }) {
        SCOPED_TRACE(width);
        TextLayout layout(AttributedString(kSubtitle), Font::systemFont(14), Color::black(), width, 0, LineBreakMode::WordWrap,
            TextAlignment::Natural);
        EXPECT_LE(layout.size().width, width) << "nothing runs past the label's edge";
    }
    // At 80 points "設定して" (4 characters) fits and stays whole.
    TextLayout layout(AttributedString(kSubtitle), Font::systemFont(14), Color::black(), 80, 0, LineBreakMode::WordWrap,
        TextAlignment::Natural);
    const size_t settingStart = phraseStarts()[3];
    for (size_t start : layout.lineStarts())
        EXPECT_FALSE(start > settingStart && start < settingStart + kPhrases[3].size()) << "a line starts inside 設定して";
}
