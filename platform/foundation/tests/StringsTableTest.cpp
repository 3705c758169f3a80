/*
 * Feeds strings tables to the parser as raw bytes and looks the entries up again, or checks the
 * error for broken input. The input may be UTF-8 or UTF-16 with a byte order mark, and lookups
 * return UTF-8. Errors carry the table's own domain and a message that says where reading failed.
 */
#include "platform/foundation/StringsTable.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tov;

TEST(StringsTable, ParsesEntriesCommentsEscapesAndShorthands)
{
    // Doubled backslashes reach the parser as single ones, so the parser decodes these escapes and
    // not the C++ compiler. The first three bytes are the UTF-8 byte order mark, which must not
    // become part of the first entry.
    const std::string text = "\xEF\xBB\xBF/* Buttons */\n"
                             "\"Cancel\" = \"Abbrechen\";\n"
                             "// a line comment with \"quotes\" = \"and;\"\n"
                             "\"Say \\\"hi\\\"\" = \"Sag \\\"hallo\\\"\\n\\tjetzt\\\\\";\n"
                             "\"Smile\" = \"\\U263A \\ud83d\\ude00\";\n"
                             "\"OK\";\n"
                             "Title.key = \"Titel\" ;\n"
                             "\"Twice\" = \"first\"; \"Twice\" = \"second\";\n"
                             "\"%@ of %@\" = \"%2$@ von %1$@\";";
    auto table = StringsTable::parse(text);
    ASSERT_FALSE(table.isError()) << table.error().toString();
    const std::vector<std::pair<std::string, std::string>> expected = {
        { "Cancel", "Abbrechen" },
        { "Say \"hi\"", "Sag \"hallo\"\n\tjetzt\\" },
        { "Smile", "\xE2\x98\xBA \xF0\x9F\x98\x80" },
        { "OK", "OK" },
        { "Title.key", "Titel" },
        { "Twice", "second" },
        { "%@ of %@", "%2$@ von %1$@" },
    };
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        EXPECT_EQ(table->lookup(key), value);
    }
    // The text holds eight entries but seven keys, as "Twice" is stored once.
    EXPECT_EQ(table->size(), expected.size());
    EXPECT_EQ(table->lookup("a line comment with \"quotes\""), std::nullopt);
}

TEST(StringsTable, ReadsUtf16WithAByteOrderMark)
{
    // "A" = "Ä"; in UTF-16 little endian.
    const std::u16string text = u"\uFEFF\"A\" = \"\u00C4\";";
    std::string bytes;
    // Low byte first makes the mark U+FEFF come out as FF FE, which announces little endian.
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    auto table = StringsTable::parse(bytes);
    ASSERT_FALSE(table.isError()) << table.error().toString();
    EXPECT_EQ(table->lookup("A"), "\xC3\x84");
}

TEST(StringsTable, BrokenTablesAreErrorsNamingTheLine)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "\"a\" = \"b\"\n\"c\" = \"d\";", "Line 2" }, // missing ";"
        { "\"a\" = \"b;\n", "Line 2" }, // never closed
        { "\"a\" = \"b\";\n/* open", "Line 2" },
        { "\n\n\"a\" \"b\";", "Line 3" }, // missing "="
        { "\"a\" = ;", "Line 1" },
        { "\"a\" = \"\\ud83d\";", "Line 1" }, // lone high surrogate
        { "\"a\" = \"\\uZZZZ\";", "Line 1" },
        { "\"a\" = \"\xFF\";", "UTF-8" },
    };
    for (const auto& [text, where] : cases) {
        SCOPED_TRACE(text);
        auto table = StringsTable::parse(text);
        ASSERT_TRUE(table.isError());
        EXPECT_EQ(table.error().domain, kStringsTableErrorDomain);
        EXPECT_NE(table.error().localizedDescription().find(where), std::string::npos) << table.error().toString();
    }
}
