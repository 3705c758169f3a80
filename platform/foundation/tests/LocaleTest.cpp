/*
 * Checks how locale names are split into parts, how an ordered language list is built from
 * environment variables, and how overrides feed the current locale. The first two tests hand in
 * strings or a map-backed lookup, so they leave the process environment alone. The last one works
 * on process-wide overrides and on LC_ALL, so its fixture clears the overrides and its body
 * removes the variable.
 */
#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace tov;

namespace {

// The init capture makes the lookup own the map, so it outlives the caller's copy. An absent name
// yields null, as getenv does, while a name mapped to "" yields a pointer to an empty string; the
// cases need both to tell unset from empty.
Locale::EnvironmentLookup environment(std::map<std::string, std::string> variables)
{
    return [variables = std::move(variables)](const char* name) -> const char* {
        auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.c_str();
    };
}

class LocaleOverrides : public testing::Test {
protected:
    void TearDown() override
    {
        // Overrides outlive a test, and TearDown runs even when an assertion ended the body early.
        // Only nullopt removes the language override: an empty list would itself be an override.
        Locale::setPreferredLanguagesOverride(std::nullopt);
        Locale::setRegionOverride(std::nullopt);
    }
};

} // namespace

TEST(Locale, SplitsPosixNamesAndLanguageTagsIntoLanguageScriptAndRegion)
{
    struct Case {
        const char* identifier;
        // nullopt means the identifier must be rejected; the tag is then not compared.
        std::optional<Locale::Components> expected;
        const char* tag;
    };
    // Chinese gets a script when the name has none: TW and HK give Hant, CN and a bare zh give
    // Hans. Encodings after the dot are dropped, the modifier latin becomes Latn, and iw comes out
    // as he. C and POSIX count as plain English, whereas "en_" with nothing after the separator
    // fails.
    const std::vector<Case> cases = {
        { "zh_TW", Locale::Components { "zh", "Hant", "TW" }, "zh-Hant-TW" },
        { "zh_CN.UTF-8", Locale::Components { "zh", "Hans", "CN" }, "zh-Hans-CN" },
        { "zh_HK", Locale::Components { "zh", "Hant", "HK" }, "zh-Hant-HK" },
        { "zh", Locale::Components { "zh", "Hans", "" }, "zh-Hans" },
        { "zh-Hant-TW", Locale::Components { "zh", "Hant", "TW" }, "zh-Hant-TW" },
        { "zh-hans-sg", Locale::Components { "zh", "Hans", "SG" }, "zh-Hans-SG" },
        { "pt_BR", Locale::Components { "pt", "", "BR" }, "pt-BR" },
        { "en_US.UTF-8", Locale::Components { "en", "", "US" }, "en-US" },
        { "de_DE.utf8@euro", Locale::Components { "de", "", "DE" }, "de-DE" },
        { "sr_RS@latin", Locale::Components { "sr", "Latn", "RS" }, "sr-Latn-RS" },
        { "es-419", Locale::Components { "es", "", "419" }, "es-419" },
        { "iw_IL", Locale::Components { "he", "", "IL" }, "he-IL" },
        { "C", Locale::Components { "en", "", "" }, "en" },
        { "POSIX", Locale::Components { "en", "", "" }, "en" },
        { "C.UTF-8", Locale::Components { "en", "", "" }, "en" },
        { "", std::nullopt, "" },
        { "english", std::nullopt, "" },
        { "en_", std::nullopt, "" },
        { "../../etc", std::nullopt, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto parsed = Locale::components(c.identifier);
        // Has to stop the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->language, c.expected->language);
        EXPECT_EQ(parsed->script, c.expected->script);
        EXPECT_EQ(parsed->region, c.expected->region);
        EXPECT_EQ(Locale::languageTag(*parsed), c.tag);
    }
}

TEST(Locale, PreferredLanguagesFollowTheGettextPrecedence)
{
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Env variables;
        std::vector<std::string> expected;
    };
    // One locale wins, LC_ALL before LC_MESSAGES before LANG, and the LANGUAGE entries go in front
    // of it. LANGUAGE=zh_CN:de::bogus-name with LANG=en_US.UTF-8 gives zh-Hans-CN, de, en-US: the
    // empty and the unparseable entry drop out. Duplicates are judged by the whole tag, so de-DE
    // and de both stay.
    const std::vector<Case> cases = {
        { "nothing set", {}, { "en" } },
        { "LANG only", { { "LANG", "zh_TW.UTF-8" } }, { "zh-Hant-TW" } },
        { "LC_MESSAGES beats LANG", { { "LANG", "de_DE.UTF-8" }, { "LC_MESSAGES", "pt_BR.UTF-8" } }, { "pt-BR" } },
        { "LC_ALL beats both", { { "LANG", "de_DE" }, { "LC_MESSAGES", "pt_BR" }, { "LC_ALL", "fr_FR" } }, { "fr-FR" } },
        { "empty LC_ALL is unset", { { "LC_ALL", "" }, { "LANG", "ja_JP.UTF-8" } }, { "ja-JP" } },
        { "LANGUAGE list first", { { "LANG", "en_US.UTF-8" }, { "LANGUAGE", "zh_CN:de::bogus-name" } }, { "zh-Hans-CN", "de", "en-US" } },
        { "LC_ALL=C forces English", { { "LC_ALL", "C" }, { "LANGUAGE", "de" }, { "LANG", "de_DE" } }, { "en" } },
        { "POSIX", { { "LANG", "POSIX" } }, { "en" } },
        { "duplicates once", { { "LANG", "de_DE" }, { "LANGUAGE", "de_DE:de" } }, { "de-DE", "de" } },
        { "unparseable locale", { { "LANG", "klingon" } }, { "en" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Locale::preferredLanguagesFromEnvironment(environment(c.variables)), c.expected);
    }
    EXPECT_EQ(Locale::regionFromEnvironment(environment({ { "LANG", "pt_BR.UTF-8" } })), "BR");
    // C stands for English but names no region, so there is nothing to return.
    EXPECT_EQ(Locale::regionFromEnvironment(environment({ { "LANG", "C.UTF-8" } })), std::nullopt);
}

TEST_F(LocaleOverrides, OverridesWinOverTheEnvironmentAndShapeTheCurrentLocale)
{
    Locale::setPreferredLanguagesOverride(std::vector<std::string> { "zh_TW", "en-GB", "not a locale" });
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string> { "zh-Hant-TW", "en-GB" }));
    // Replaces the TW of the first language and is raised to upper case. The identifier joins the
    // script with a hyphen but the region with an underscore.
    Locale::setRegionOverride("jp");
    Locale current = Locale::current();
    EXPECT_EQ(current.languageCode(), "zh");
    EXPECT_EQ(current.scriptCode(), "Hant");
    EXPECT_EQ(current.regionCode(), "JP");
    EXPECT_EQ(current.localeIdentifier(), "zh-Hant_JP");

    // The device may say "no preferred language"; callers then choose their own fallback.
    Locale::setPreferredLanguagesOverride(std::vector<std::string> {});
    EXPECT_TRUE(Locale::preferredLanguages().empty());
    EXPECT_EQ(Locale::current().languageCode(), "en");

    Locale::setPreferredLanguagesOverride(std::vector<std::string> { "pt-BR" });
    Locale::setRegionOverride(std::nullopt);
    // LC_ALL outranks whatever LANG the test machine has set, and C carries no region, so BR can
    // come only from pt-BR.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Locale::current().localeIdentifier(), "pt_BR"); // region from the language when the environment has none
    // The fixture resets the overrides but not the environment, so later tests would still see
    // this variable.
    unsetenv("LC_ALL");
}
