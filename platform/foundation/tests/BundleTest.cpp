/*
 * Checks how a bundle finds localised texts, nested bundles, resource paths, images and its
 * identity. SetUp writes a small bundle tree to disk before each test, and most tests then walk a
 * table of cases, with SCOPED_TRACE naming the row that failed. The preferred languages, the main
 * bundle path and the log sink are settings that outlive a test body, so TearDown puts them back.
 * Changing a file in SetUp can change the expected lists in several tests.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

using namespace tov;
namespace fs = std::filesystem;

namespace {

// A bundle built in a temporary folder: an app bundle with English, German and
// Traditional Chinese tables, images, and a nested "Localize.bundle".
class BundleTest : public testing::Test {
protected:
    void SetUp() override
    {
        char folderTemplate[] = "/tmp/tov-bundle-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        m_temporary = folderTemplate;
        // The bundle sits one level below the temporary folder, so a test can place a file outside
        // the bundle that TearDown still removes.
        m_root = m_temporary / "App";
        // CFBundleVersion is a JSON number on purpose of the identity test, which expects
        // buildVersion to return it as the text "7".
        write("Info.json", R"({"CFBundleIdentifier": "com.example.app", "CFBundleName": "Example",
                              "CFBundleShortVersionString": "2.4.1", "CFBundleVersion": 7})");
        write("en.lproj/Localizable.strings", "\"Cancel\" = \"Cancel\";\n\"Only English\" = \"Only English\";");
        write("de.lproj/Localizable.strings", "/* German */\n\"Cancel\" = \"Abbrechen\";");
        write("de.lproj/AppLocalize.strings", "\"My Creation\" = \"Meine Werke\";");
        write("de.lproj/InfoPlist.strings", "\"CFBundleDisplayName\" = \"Beispiel\";");
        write("zh-Hant.lproj/Localizable.strings", "\"Cancel\" = \"\\u53d6\\u6d88\";");
        write("fr.lproj/Localizable.strings", "\"Cancel\" = \"Annuler\""); // broken: no ";"
        write("Localize.bundle/en.lproj/Localizable.strings", "\"OK\" = \"OK\";");
        write("Localize.bundle/pt.lproj/Localizable.strings", "\"OK\" = \"Está bem\";");
        write("Localize.bundle/zh-Hans.lproj/Localizable.strings", "\"OK\" = \"\\u597d\";");
        // The contents are a placeholder, so these files can only be told apart by name and never
        // decoded as images or films.
        for (const char* image : { "icon.png", "icon@2x.png", "icon@3x.png", "badge@3x.png", "logo.svg", "photo.jpg",
                 "SampleMovies/b.mp4", "SampleMovies/a.mp4", "SampleMovies/c.mov" })
            write(image, "x");
    }

    void TearDown() override
    {
        Locale::setPreferredLanguagesOverride(std::nullopt);
        Bundle::setMainBundlePath(std::nullopt);
        // A test's sink may capture its local variables by reference, and those are gone by now,
        // so the sink must not stay installed.
        setLogSink(nullptr);
        fs::remove_all(m_temporary);
    }

    // Creates missing parent folders first, since std::ofstream does not, and a file in a new
    // folder would silently not be written.
    void write(const std::string& relative, const std::string& contents)
    {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << contents;
    }

    std::shared_ptr<Bundle> bundle() { return Bundle::atPath(m_root.string()); }

    fs::path m_temporary;
    fs::path m_root;
};

void preferLanguages(std::vector<std::string> languages)
{
    Locale::setPreferredLanguagesOverride(std::move(languages));
}

} // namespace

TEST_F(BundleTest, LooksTextsUpInThePreferredLanguageThenFallsBackToValueThenKey)
{
    std::vector<std::string> logged;
    setLogSink([&](const std::string& line) { logged.push_back(line); });
    struct Case {
        std::vector<std::string> languages;
        std::string key, value, table, expected;
    };
    const std::vector<Case> cases = {
        { { "de-DE" }, "Cancel", "", "", "Abbrechen" },
        { { "de-DE" }, "Only English", "", "", "Only English" }, // the German table decides: no cross-language fallback
        { { "de-DE" }, "Missing", "Default", "", "Default" },
        { { "de-DE" }, "Missing", "", "", "Missing" },
        { { "de" }, "My Creation", "", "AppLocalize", "Meine Werke" },
        { { "en-US" }, "My Creation", "", "AppLocalize", "My Creation" }, // no English AppLocalize table at all
        { { "zh-Hant-TW" }, "Cancel", "", "", "\xE5\x8F\x96\xE6\xB6\x88" },
        { { "ja-JP", "de" }, "Cancel", "", "", "Abbrechen" }, // the second preference
        { { "ja-JP" }, "Cancel", "x", "", "Cancel" }, // none: the development localisation
        { { "fr-FR" }, "Cancel", "", "", "Cancel" }, // a broken table is skipped for the next one
        { {}, "Cancel", "", "", "Cancel" },
        { { "de" }, "Cancel", "", "../de.lproj/Localizable", "Cancel" }, // table names stay inside
    };
    auto app = bundle();
    ASSERT_TRUE(app);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.languages) + " " + c.key + " " + c.table);
        preferLanguages(c.languages);
        EXPECT_EQ(app->localizedString(c.key, c.value, c.table), c.expected);
    }
    // The list is sorted and counts folders, not readable tables: "fr" is there despite its broken
    // file. The languages of the nested Localize.bundle do not leak in.
    EXPECT_EQ(app->localizations(), (std::vector<std::string> { "de", "en", "fr", "zh-Hant" }));
    ASSERT_EQ(logged.size(), 1u); // the broken table is reported once, then cached as missing
    EXPECT_NE(logged[0].find("fr.lproj/Localizable.strings"), std::string::npos);
}

TEST_F(BundleTest, FindsANestedBundleByNameWithItsOwnLocalizations)
{
    auto localize = bundle()->bundleForResource("Localize", "bundle");
    ASSERT_TRUE(localize);
    EXPECT_EQ(localize->localizations(), (std::vector<std::string> { "en", "pt", "zh-Hans" }));
    EXPECT_EQ(bundle()->bundleForResource("Missing", "bundle"), nullptr);

    struct Case {
        std::string language, expected;
    };
    // "pt-BR" has no folder of its own and falls back to "pt", while "cs" matches nothing and gets
    // the English text.
    const std::vector<Case> cases = {
        { "pt-BR", "Está bem" },
        { "zh-Hans-CN", "\xE5\xA5\xBD" },
        { "zh-Hant-TW", "OK" }, // Traditional never falls to Simplified
        { "cs", "OK" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        preferLanguages({ c.language });
        EXPECT_EQ(localize->localizedString("OK"), c.expected);
    }

    // A bundle opened at a language folder reads that folder's tables directly.
    auto folder = localize->pathForResource("pt", "lproj");
    ASSERT_TRUE(folder.has_value());
    // English is preferred here so that the Portuguese result can only come from the folder that
    // was opened.
    preferLanguages({ "en" });
    EXPECT_EQ(Bundle::atPath(*folder)->localizedString("OK"), "Está bem");
    // A path to an existing file that is not a folder gives no bundle.
    EXPECT_EQ(Bundle::atPath((m_root / "icon.png").string()), nullptr);
}

TEST_F(BundleTest, MatchesPreferredLanguagesToLocalizationFolders)
{
    struct Case {
        std::vector<std::string> available, preferences, expected;
    };
    // Results keep the spelling of the available folder, as in "EN-gb" for "en-GB", and put the
    // exact region before the plain language. Older region names count by script, so "zh-Hant-HK"
    // finds "zh_TW". Without a match the list is empty; the development language is not added at
    // this level.
    const std::vector<Case> cases = {
        { { "en", "zh-Hans", "zh-Hant" }, { "zh-Hant-TW" }, { "zh-Hant" } },
        { { "en", "zh_TW", "zh_CN" }, { "zh-Hant-HK" }, { "zh_TW" } },
        { { "en", "zh_CN" }, { "zh-Hans-CN" }, { "zh_CN" } },
        { { "en", "pt", "pt-BR" }, { "pt-BR" }, { "pt-BR", "pt" } },
        { { "en", "pt" }, { "pt-PT" }, { "pt" } },
        { { "en", "de", "fr" }, { "fr-CA", "de-DE" }, { "fr", "de" } },
        { { "en", "EN-gb" }, { "en-GB" }, { "EN-gb", "en" } },
        { { "de" }, { "ja" }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.preferences) + " in " + testing::PrintToString(c.available));
        EXPECT_EQ(Bundle::preferredLocalizationsFromArray(c.available, c.preferences), c.expected);
    }
}

TEST_F(BundleTest, ResourcePathsStayInsideTheBundle)
{
    auto app = bundle();
    EXPECT_EQ(app->pathForResource("photo", "jpg"), (m_root / "photo.jpg").string());
    EXPECT_EQ(app->pathForResource("photo.jpg", ""), (m_root / "photo.jpg").string());
    EXPECT_EQ(app->pathForResource("a", "mp4", "SampleMovies"), (m_root / "SampleMovies/a.mp4").string());
    // SetUp writes b.mp4 before a.mp4, so this expects sorted paths, and c.mov must be left out.
    EXPECT_EQ(app->pathsForResourcesOfType("mp4", "SampleMovies"),
        (std::vector<std::string> { (m_root / "SampleMovies/a.mp4").string(), (m_root / "SampleMovies/b.mp4").string() }));
    // The file really exists beside the bundle, so the empty results below show that the path was
    // refused, not that nothing was there.
    write("../outside.txt", "secret");
    for (auto [name, extension, subdirectory] : std::vector<std::tuple<std::string, std::string, std::string>> {
             { "../outside", "txt", "" }, { "outside", "txt", ".." }, { "..", "", "" }, { "", "jpg", "" },
             { "outside", "txt", "SampleMovies/../.." }, { "missing", "png", "" } }) {
        SCOPED_TRACE(name + "." + extension + " in " + subdirectory);
        EXPECT_EQ(app->pathForResource(name, extension, subdirectory), std::nullopt);
    }
}

TEST_F(BundleTest, FindsImagesByNameForTheWantedScale)
{
    struct Case {
        std::string name;
        int scale;
        std::optional<std::string> file;
        double fileScale;
    };
    // A scale suffix in the name beats the requested scale, so "icon@2x" at 3 stays at 2, whereas
    // "icon.png" at 3 still moves to the @3x file. Files without a suffix, such as logo.svg,
    // report scale 1.
    const std::vector<Case> cases = {
        { "icon", 2, "icon@2x.png", 2 },
        { "icon", 3, "icon@3x.png", 3 },
        { "icon", 1, "icon.png", 1 },
        { "icon@2x", 3, "icon@2x.png", 2 },
        { "icon.png", 3, "icon@3x.png", 3 },
        { "badge", 2, "badge@3x.png", 3 }, // larger before smaller
        { "badge", 1, "badge@3x.png", 3 },
        { "logo", 2, "logo.svg", 1 },
        { "photo", 2, "photo.jpg", 1 },
        { "missing", 2, std::nullopt, 0 },
        { "../icon", 2, std::nullopt, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.scale));
        auto image = bundle()->imageResource(c.name, c.scale);
        // Once both sides agree on whether there is an image, c.file can be dereferenced below for
        // each row that has one.
        ASSERT_EQ(image.has_value(), c.file.has_value());
        if (!image)
            continue;
        EXPECT_EQ(image->path, (m_root / *c.file).string());
        EXPECT_EQ(image->scale, c.fileScale);
    }
}

TEST_F(BundleTest, ReadsIdentityFromTheInfoFileWithLocalizedOverrides)
{
    auto app = bundle();
    preferLanguages({ "en" });
    EXPECT_EQ(app->bundleIdentifier(), "com.example.app");
    EXPECT_EQ(app->displayName(), "Example"); // no display name: the bundle name
    EXPECT_EQ(app->shortVersion(), "2.4.1");
    EXPECT_EQ(app->buildVersion(), "7");
    EXPECT_EQ(app->infoValue("NoSuchKey"), std::nullopt);
    // The same bundle object is asked again, so the name has to follow the current language:
    // "de-AT" falls back to "de", whose InfoPlist table overrides the bundle name.
    preferLanguages({ "de-AT" });
    EXPECT_EQ(app->displayName(), "Beispiel");

    // A malformed info file does not stop the bundle from opening; its identifier just reads as
    // empty. The sink set below keeps the expected complaint out of the test output.
    write("Broken.bundle/Info.json", "{ not json");
    auto broken = app->bundleForResource("Broken", "bundle");
    ASSERT_TRUE(broken);
    setLogSink([](const std::string&) {});
    EXPECT_EQ(broken->bundleIdentifier(), "");
}

TEST_F(BundleTest, MainBundleIsTheRepositoryResourcesUnlessMoved)
{
    // The variable can point the main bundle at other resources, so the repository's own identity
    // is only checked when it is unset.
    if (!std::getenv("TOVANIQUE_RESOURCES")) {
        EXPECT_EQ(Bundle::main()->bundleIdentifier(), "com.pellicorn.tovanique");
        EXPECT_EQ(Bundle::main()->displayName(), "Tovanique");
    }
    Bundle::setMainBundlePath(m_root.string());
    EXPECT_EQ(Bundle::main()->bundlePath(), m_root.string());
    EXPECT_EQ(Bundle::main()->bundleIdentifier(), "com.example.app");
    // Even with a missing folder, main() must return an object that can be called, and a lookup
    // then yields the supplied value.
    Bundle::setMainBundlePath((m_root / "does-not-exist").string());
    EXPECT_EQ(Bundle::main()->localizedString("Cancel", "Fallback"), "Fallback");
}
