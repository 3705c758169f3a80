#pragma once

// The user's locale: preferred languages (most wanted first, as language tags such
// as "zh-Hant-TW", "pt-BR", "en") and region. They come from the environment the
// way gettext reads it, unless an override is set (the device settings set one at
// start-up; tests set their own). Any thread; the overrides are guarded by a mutex.
//
// Environment rule: the locale is the first non-empty of LC_ALL, LC_MESSAGES and
// LANG. When it is unset, "C" or "POSIX", the languages are ["en"] (so LC_ALL=C
// forces English, as it does for gettext); otherwise the colon-separated LANGUAGE
// list comes first, then the locale's own language. Entries that are not locale
// names are skipped; the list is never empty.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

class Locale {
public:
    struct Components {
        std::string language; // lower case, "zh"
        std::string script; // title case, "Hant"; may be empty
        std::string region; // upper case, "TW"; may be empty
        bool operator==(const Components&) const = default;
    };

    // Splits a POSIX name ("zh_TW.UTF-8", "sr_RS@latin", "C") or a language tag
    // ("zh-Hant-TW", "pt_BR"). Chinese without a script gets the one its region
    // implies (TW, HK, MO: Hant; otherwise Hans). nullopt when text is no locale name.
    static std::optional<Components> components(std::string_view identifier);
    // "zh-Hant-TW", "pt-BR", "en".
    static std::string languageTag(const Components& components);

    using EnvironmentLookup = std::function<const char*(const char* name)>;
    static std::vector<std::string> preferredLanguagesFromEnvironment(const EnvironmentLookup& lookup);
    // The region of the environment's locale; nullopt for "C" or a locale without one.
    static std::optional<std::string> regionFromEnvironment(const EnvironmentLookup& lookup);

    // The override when set (normalised to tags; an empty list stays empty), else
    // the process environment's.
    static std::vector<std::string> preferredLanguages();
    // nullopt restores the environment's list.
    static void setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages);
    static void setRegionOverride(std::optional<std::string> region);

    // Language of the first preferred language, region of the override, else of the
    // environment, else of the first preferred language, else "US".
    static Locale current();

    // From an identifier such as "en_US" or "zh-Hant_TW"; unparseable text gives "en".
    explicit Locale(std::string_view identifier);

    // "en_US", "zh-Hant_TW": language and script, "_" and region.
    std::string localeIdentifier() const;
    const std::string& languageCode() const { return m_components.language; }
    const std::string& scriptCode() const { return m_components.script; }
    const std::string& regionCode() const { return m_components.region; }

private:
    Components m_components;
};

} // namespace tov
