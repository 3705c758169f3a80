/*
 * Checks how texts are looked up: which language folder is chosen, which table wins, and what is
 * returned when no table has the key. The choice of folder is first tested as a plain function of
 * the preferred languages and the folders on offer. The fixture then builds a main bundle on disk
 * and tests whole lookups through it. Bundle path, preferred languages and the chosen folder are
 * state of the whole process, so a test that changes them has to reset the cached choice and undo
 * its overrides.
 */
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/StringsTable.h"
#include "platform/foundation/testing/TemporaryDeviceHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

void writeTable(const fs::path& path, const std::string& contents)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << contents;
}

// A main bundle with a Localize bundle in English, Chinese, Traditional Chinese and
// Portuguese, a main default table that overrides one text, and the app's own table.
class ZKLocalizeEoesUtilTest : public testing::Test {
protected:
    // The tables are written before the bundle path is set, and the cached choice is dropped last,
    // so that the first lookup in a test sees this bundle and not one from an earlier test.
    void SetUp() override
    {
        m_main = tov::test::TemporaryDeviceHome::path() / "Resources";
        for (auto language : { "en", "zh", "zh-Hant", "pt" }) {
            // Each "More" text carries the name of its folder, so a result such as "More (pt)"
            // shows which folder served it.
            writeTable(m_main / "Localize.bundle" / (std::string(language) + ".lproj") / "Localizable.strings",
                std::string("\"More\" = \"More (") + language + ")\";\n\"Shared\" = \"Bundle text\";\n");
        }
        writeTable(m_main / "en.lproj" / "Localizable.strings", "\"Shared\" = \"Main text\";\n");
        writeTable(m_main / "en.lproj" / "AppLocalize.strings", "\"Tovanique\" = \"Tovanique (app)\";\n");
        tov::Bundle::setMainBundlePath(m_main.string());
        ZKLocalizeEoesUtil::resetCachedBundle();
    }
    // Without this, later tests in the same process would keep the languages and a path to this
    // test's folder.
    void TearDown() override
    {
        tov::Locale::setPreferredLanguagesOverride(std::nullopt);
        tov::Bundle::setMainBundlePath(std::nullopt);
        ZKLocalizeEoesUtil::resetCachedBundle();
    }
    // The default has no language in brackets, so a plain "More" means that no table supplied the
    // text.
    static std::string more() { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("More", "More"); }

    fs::path m_main;
};

}

TEST(ZKLocalizeEoesUtil, TheLanguageFolderIsLanguageAndScriptElseTheLanguageAlone)
{
    using Languages = std::vector<std::string>;
    // A region can stand in for the script: "zh-TW" finds "zh-Hant". A language with a script
    // never gets the other script, so "zh-Hans-CN" with only "zh-Hant" on offer gives nothing.
    // Only the first preferred language counts, which is why "de" in second place does not help,
    // and an empty list means English.
    const struct {
        Languages preferred;
        Languages folders;
        std::optional<std::string> expected;
    } cases[] = {
        { { "zh-Hant-TW" }, { "en", "zh", "zh-Hant" }, "zh-Hant" },
        { { "zh-Hant-TW" }, { "en", "zh" }, "zh" },
        { { "zh-TW" }, { "en", "zh-Hans", "zh-Hant" }, "zh-Hant" },
        { { "zh-Hans-CN" }, { "en", "zh-Hant" }, std::nullopt },
        { { "pt-BR" }, { "en", "pt" }, "pt" },
        { { "en-US" }, { "en" }, "en" },
        { {}, { "en", "fr" }, "en" },
        { { "fr-FR", "de" }, { "en", "de" }, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.preferred.empty() ? "(none)" : c.preferred.front());
        EXPECT_EQ(ZKLocalizeEoesUtil::localizationForPreferredLanguages(c.preferred, c.folders), c.expected);
    }
}

TEST_F(ZKLocalizeEoesUtilTest, TextsComeFromTheChosenFolderAndTheMainTableWins)
{
    tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { "pt-BR" });
    EXPECT_EQ(more(), "More (pt)");
    // The main bundle has only an English table, yet its text still wins over the Portuguese one
    // in the Localize bundle.
    EXPECT_EQ(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Shared", "Shared"), "Main text");
    EXPECT_EQ(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Nowhere", "Nowhere at all"), "Nowhere at all");

    // The lookups above have fixed the folder, so a new language takes effect only after a reset.
    ZKLocalizeEoesUtil::resetCachedBundle();
    tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> {});
    EXPECT_EQ(more(), "More (en)");

    ZKLocalizeEoesUtil::resetCachedBundle();
    tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { "zh-Hant-TW" });
    EXPECT_EQ(more(), "More (zh-Hant)");
}

TEST_F(ZKLocalizeEoesUtilTest, TheFolderIsChosenOncePerProcess)
{
    tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { "zh-Hant-TW" });
    EXPECT_EQ(more(), "More (zh-Hant)");
    tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { "pt-PT" });
    // The new preference alone changes nothing; the folder chosen by the first lookup stays in
    // use.
    EXPECT_EQ(more(), "More (zh-Hant)");
    ZKLocalizeEoesUtil::resetCachedBundle();
    EXPECT_EQ(more(), "More (pt)");
}

TEST_F(ZKLocalizeEoesUtilTest, WithoutTheLocalizeBundleTheMainBundleAndTheDefaultServe)
{
    fs::remove_all(m_main / "Localize.bundle");
    tov::Bundle::setMainBundlePath(m_main.string());
    EXPECT_EQ(more(), "More");
    EXPECT_EQ(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Shared", "Shared"), "Main text");
}

TEST_F(ZKLocalizeEoesUtilTest, AppTextsComeFromTheAppLocalizeTable)
{
    EXPECT_EQ(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Tovanique", "Tovanique"), "Tovanique (app)");
    // The Localize bundle does have "More", but app texts are not looked up there, so the default
    // with its exclamation mark comes back.
    EXPECT_EQ(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("More", "More!"), "More!");
}

TEST(ZKLocalizeEoesUtil, TheShippedTablesParseAndShowEnglish)
{
    // Drops any path override, so the lookups below use the program's real resources and not the
    // fixture's.
    tov::Bundle::setMainBundlePath(std::nullopt);
    ZKLocalizeEoesUtil::resetCachedBundle();
    tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { "en-US" });
    auto main = tov::Bundle::main();
    auto localize = main->bundleForResource("Localize", "bundle");
    ASSERT_TRUE(localize);
    for (auto& table : { localize->bundlePath() + "/en.lproj/Localizable.strings",
             main->bundlePath() + "/en.lproj/AppLocalize.strings" }) {
        auto parsed = tov::StringsTable::load(table);
        ASSERT_FALSE(parsed.isError()) << parsed.error().toString();
        // A table with hardly any entries would also parse without an error, so its size is
        // checked as well.
        EXPECT_GT(parsed->size(), 5u) << table;
    }
    EXPECT_EQ(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Cancel", "Cancel"), "Cancel");
    EXPECT_EQ(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"), "Cancel");
    EXPECT_EQ(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("My Creation", "My Creation"), "My Creation");
    // This test runs without the fixture, so no TearDown does this for it.
    tov::Locale::setPreferredLanguagesOverride(std::nullopt);
    ZKLocalizeEoesUtil::resetCachedBundle();
}
