/*
 * Checks the text form of UUIDs in both directions: generated ones are inspected character by
 * character, and parsing is tried on one good string and several near misses.
 */
#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>
#include <set>

using namespace tov;

TEST(UUID, RandomUuidsAreVersion4UpperCaseCanonicalAndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string text = UUID::create().uuidString();
        SCOPED_TRACE(text);
        ASSERT_EQ(text.size(), 36u);
        for (size_t k = 0; k < text.size(); ++k) {
            // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(text[k], '-');
            else
                EXPECT_TRUE((text[k] >= '0' && text[k] <= '9') || (text[k] >= 'A' && text[k] <= 'F'));
        }
        EXPECT_EQ(text[14], '4');
        // The variant's top two bits are 10, which leaves 8, 9, A or B.
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
        seen.insert(text);
    }
    // The set drops duplicates, so a repeated UUID would make it smaller.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UUID, ParsesItsCanonicalFormInEitherCaseAndRejectsOthers)
{
    auto parsed = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    for (const char* bad : { "", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
             "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(UUID::fromString(bad).has_value());
    }
}
