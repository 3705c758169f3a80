/*
 * Checks that the platform's own texts come from the platform bundle in the user's preferred
 * language, with English as the fallback. The fixture writes a small main bundle to disk and
 * points the process at it; the tests then switch the preferred language and compare what
 * SystemText returns. Language, bundle path and log sink are process-wide settings, so they are
 * put back after each test.
 */
#include "platform/foundation/SystemText.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/TemporaryDeviceHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tov;
namespace fs = std::filesystem;

namespace {

// A main bundle of the test's with the platform's bundle beside the app's texts: a
// German table whose question takes its arguments in another order and a Czech one
// whose translation does not take them at all.
class SystemTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = test::TemporaryDeviceHome::path() / "Resources";
        write("Platform.bundle/Info.json", R"({"CFBundleDevelopmentRegion": "en"})");
        write("Platform.bundle/en.lproj/Localizable.strings", "\"Delete\";\n\"Delete %ld from %@?\";\n");
        // The numbered placeholders pick arguments by position: with 2 and "Photos", %2$@ gives
        // "Photos" and %1$ld gives 2, so the result is "Aus Photos 2 löschen?".
        write("Platform.bundle/de.lproj/Localizable.strings",
            "\"Delete\" = \"L\\u00f6schen\";\n\"Delete %ld from %@?\" = \"Aus %2$@ %1$ld l\\u00f6schen?\";\n");
        // This table lacks the %ld of its key and has no entry for "Delete", which gives two
        // different reasons to fall back to English.
        write("Platform.bundle/cs.lproj/Localizable.strings", "\"Delete %ld from %@?\" = \"Smazat z %@?\";\n");
        // The app's own table never answers for the platform.
        write("de.lproj/Localizable.strings", "\"Delete\" = \"Entfernen\";\n");
        Bundle::setMainBundlePath(root.string());
    }
    void TearDown() override
    {
        Locale::setPreferredLanguagesOverride(std::vector<std::string> { "en" });
        Bundle::setMainBundlePath(std::nullopt);
        // The sink set by a test holds a reference to that test's local vector, so it must not
        // outlive the test.
        setLogSink(nullptr);
    }
    void write(const std::string& relative, const std::string& contents)
    {
        // Opening an output stream does not create missing folders, so the parents are made first.
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << contents;
    }

    fs::path root;
};

}

TEST_F(SystemTextTest, TextsComeFromThePlatformsTableInTheUsersLanguage)
{
    struct Case {
        const char* language;
        const char* word;
        const char* question;
    };
    const Case cases[] = {
        { "en", "Delete", "Delete 2 from Photos?" },
        { "de", "L\u00f6schen", "Aus Photos 2 l\u00f6schen?" },
        { "nb", "Delete", "Delete 2 from Photos?" }, // not shipped: English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Locale::setPreferredLanguagesOverride(std::vector<std::string> { c.language });
        EXPECT_EQ(SystemText::localized("Delete"), c.word);
        EXPECT_EQ(SystemText::formatted("Delete %ld from %@?", int64_t { 2 }, std::string("Photos")), c.question);
    }
}

TEST_F(SystemTextTest, ABadTranslationOrAMissingTableShowsEnglish)
{
    std::vector<std::string> logged;
    setLogSink([&](const std::string& line) { logged.push_back(line); });
    Locale::setPreferredLanguagesOverride(std::vector<std::string> { "cs" });
    // The Czech text takes one argument where the key takes two, so it is rejected as a whole and
    // the English key is formatted instead. The single log line names the bad translation.
    EXPECT_EQ(SystemText::formatted("Delete %ld from %@?", int64_t { 2 }, std::string("Photos")), "Delete 2 from Photos?");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Smazat z %@?"), std::string::npos) << logged[0];
    EXPECT_EQ(SystemText::localized("Delete"), "Delete") << "missing from the Czech table";

    // Neither the old path nor the new one has a platform bundle now. German is still asked for,
    // and the key itself serves as the English text.
    fs::remove_all(root / "Platform.bundle");
    Bundle::setMainBundlePath((root / "elsewhere").string());
    Locale::setPreferredLanguagesOverride(std::vector<std::string> { "de" });
    EXPECT_EQ(SystemText::localized("Delete"), "Delete");
}

TEST_F(SystemTextTest, SpeaksTheFirstPreferredLanguageItHasElseEnglish)
{
    struct Case {
        std::vector<std::string> preferred;
        const char* language;
    };
    // "de-AT" finds the table for "de" although its region has none. "fr" has no table, so the
    // second choice "cs" comes before English, and "nb" alone leaves English.
    for (const auto& c : { Case { { "de-AT" }, "de" }, Case { { "fr", "cs" }, "cs" }, Case { { "nb" }, "en" } }) {
        SCOPED_TRACE(c.preferred.front());
        Locale::setPreferredLanguagesOverride(c.preferred);
        EXPECT_EQ(SystemText::language(), c.language);
    }
}

TEST(SystemText, TellsRightToLeftLanguages)
{
    // A region after the language does not change the direction: "ar-EG" reads like "ar".
    for (const char* language : { "ar", "he", "fa", "ur", "ar-EG", "he-IL" })
        EXPECT_TRUE(SystemText::isRightToLeft(language)) << language;
    // A script suffix is accepted as well, and an empty language counts as left to right.
    for (const char* language : { "en", "ja", "zh-Hant", "ru", "az-Latn", "" })
        EXPECT_FALSE(SystemText::isRightToLeft(language)) << language;
}
