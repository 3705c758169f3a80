/*
 * Checks matching, captured groups and replacement, and that a bad pattern or replacement comes
 * back as an error value. Look-behind and back-references are among the refused patterns, and
 * patterns with nested repetition must still finish on long input.
 */
#include "platform/foundation/Regex.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tov;

TEST(Regex, FindsFirstMatchGroupsAndReplacesAll)
{
    // The greedy first part runs up to the last dot, so archive.tar.gz gives gz. It needs at least
    // one character before that dot, so .hidden does not match at all.
    auto extension = Regex::create(".+\\.(.+)");
    ASSERT_FALSE(extension.isError());
    EXPECT_EQ(extension->firstMatchGroup("archive.tar.gz", 1), "gz");
    EXPECT_EQ(extension->firstMatchGroup(".hidden", 1), std::nullopt);
    EXPECT_EQ(extension->firstMatchGroup("noextension", 1), std::nullopt);

    auto optional = Regex::create("(a)|(b)");
    ASSERT_FALSE(optional.isError());
    auto groups = optional->firstMatch("xbx");
    ASSERT_TRUE(groups.has_value());
    // Index 0 is the whole match. The group (a) took no part and appears as an empty string, which
    // keeps the later groups at their own index.
    EXPECT_EQ(*groups, (std::vector<std::string> { "b", "", "b" }));

    auto digits = Regex::create("(\\d+)");
    ASSERT_FALSE(digits.isError());
    EXPECT_EQ(digits->replaceAll("a1b22c333", "<\\1>").value(), "a<1>b<22>c<333>");
    // The pattern has a single group, so a replacement that names group 2 must fail.
    EXPECT_TRUE(digits->replaceAll("a1", "\\2").isError());
}

TEST(Regex, CaseInsensitiveMultiVolumeNames)
{
    // The digits must follow a dot directly and reach the end, so five of them cannot match by
    // skipping the first.
    auto zipVolume = Regex::create("\\.zip\\.+(\\d{1,4})$", { .caseInsensitive = true });
    ASSERT_FALSE(zipVolume.isError());
    const std::vector<std::pair<std::string, bool>> cases = {
        { "backup.zip.001", true },
        { "BACKUP.ZIP.0002", true },
        { "backup.zip.12345", false },
        { "backup.zip", false },
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zipVolume->matches(name), expected);
    }
}

TEST(Regex, InvalidPatternIsAnErrorNotACrash)
{
    for (const char* pattern : { "(unclosed", "a{2,1}", "(?<=look)behind", "(a)\\1" }) {
        SCOPED_TRACE(pattern);
        auto regex = Regex::create(pattern);
        ASSERT_TRUE(regex.isError());
        EXPECT_EQ(regex.error().domain, kRegexErrorDomain);
    }
}

TEST(Regex, PatternsThatBacktrackExponentiallyElsewhereFinishOnLongInputs)
{
    // A backtracking engine needs about 2^n steps for these on n "a"s followed by a
    // non-matching character; n = 100,000 would never finish there.
    const std::string input = std::string(100000, 'a') + "!";
    // Each pattern can divide the run of "a"s in many ways, but none can match: the anchored ones
    // fail at the final "!", and the third needs a "b" that the input lacks.
    for (const char* pattern : { "^(a+)+$", "^(a|aa)*$", "(a*)*b", "^(a|a?)+$" }) {
        SCOPED_TRACE(pattern);
        auto regex = Regex::create(pattern);
        ASSERT_FALSE(regex.isError()) << regex.error().toString();
        EXPECT_FALSE(regex->matches(input));
        EXPECT_EQ(regex->firstMatch(input), std::nullopt);
    }
}
