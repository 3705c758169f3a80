/*
 * Two tables of byte strings pin down which sequences count as well-formed UTF-8 and how bytes of
 * uncertain encoding are turned into UTF-8. Results of the second function are fed back to the
 * first, so the two have to agree.
 */
#include "platform/foundation/TextEncoding.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tov;

TEST(TextEncoding, Utf8ValidationRejectsMalformedSequences)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        { "", true },
        { "plain ascii", true },
        { "\xE4\xB8\xAD\xE6\x96\x87", true }, // 中文
        { "\xF0\x9F\x98\x80", true }, // 😀
        { "\xC3", false }, // cut short
        { "\xC0\xAF", false }, // overlong "/"
        { "\xE0\x80\xAF", false }, // overlong "/"
        { "\xED\xA0\x80", false }, // a UTF-16 surrogate
        { "\xF4\x90\x80\x80", false }, // above U+10FFFF
        { "\x80", false }, // lone continuation byte
        { "\xFF", false },
    };
    for (const auto& [bytes, valid] : cases) {
        // PrintToString escapes unprintable bytes, so a failing row can be told from the others in
        // the output.
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(TextEncoding::isValidUTF8(bytes), valid);
    }
}

TEST(TextEncoding, DecodesUtf8AsIsElseGb18030ElseReplacesInvalidBytes)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "movie.mp4", "movie.mp4" },
        { "\xE4\xB8\xAD\xE6\x96\x87.zip", "\xE4\xB8\xAD\xE6\x96\x87.zip" }, // already UTF-8
        { "\xD6\xD0\xCE\xC4\xC3\xFB.zip", "\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D.zip" }, // 中文名 in GB 18030
        { "\x94\x39\xFC\x36", "\xF0\x9F\x98\x80" }, // a four-byte GB 18030 sequence: 😀
        { "abc\xFF", "abc\xEF\xBF\xBD" }, // valid in neither
        { "\xD6", "\xEF\xBF\xBD" }, // a GB 18030 lead byte cut short
    };
    // Invalid input is replaced piecemeal: "abc" survives in front of the bad byte, which becomes
    // one U+FFFD.
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        std::string decoded = TextEncoding::decodeUTF8OrGB18030(bytes);
        EXPECT_EQ(decoded, expected);
        // Holds for undecodable input too, since U+FFFD is itself the valid sequence EF BF BD.
        EXPECT_TRUE(TextEncoding::isValidUTF8(decoded));
    }
}
