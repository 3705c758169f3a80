/*
 * Checks that DisplayText::quoted turns a name into one quoted line, with control characters,
 * quotes and backslashes escaped.
 */
#include "platform/foundation/DisplayText.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayText, QuotedNamesAreOneInertLine)
{
    struct Case {
        std::string name;
        std::string expected;
    };
    // Valid UTF-8 passes unchanged, while a stray byte such as 0xFF, or a 0xC3 with nothing after
    // it, becomes a hex escape.
    const Case cases[] = {
        { "clip.mp4", "\"clip.mp4\"" },
        { "two words.jpg", "\"two words.jpg\"" },
        { "line\nbreak.mov", "\"line\\nbreak.mov\"" },
        { "\x1b[31mred\x1b[0m", "\"\\x1B[31mred\\x1B[0m\"" },
        { "tab\tcr\r", "\"tab\\tcr\\r\"" },
        { "say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\"" },
        { "del\x7f", "\"del\\x7F\"" },
        { "caf\xc3\xa9 \xe5\x9b\xbe.png", "\"caf\xc3\xa9 \xe5\x9b\xbe.png\"" },
        { "bad\xff\xc3", "\"bad\\xFF\\xC3\"" },
        { "", "\"\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(tov::DisplayText::quoted(c.name), c.expected);
    }
}

} // namespace
