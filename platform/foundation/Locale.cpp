/*
 * Parses POSIX locale names and language tags into language, script and region, and picks the
 * user's preferences from them. Names go through components(), which normalises case and old
 * codes, and languageTag() joins the parts again, so spelling variants compare equal when
 * duplicates are dropped. The two overrides are process-wide and share one mutex. current()
 * combines the first preferred language with a separately chosen region.
 */
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace tov {

namespace {

std::mutex s_overrideMutex;
// Guarded by s_overrideMutex.
std::optional<std::vector<std::string>> s_languagesOverride;
std::optional<std::string> s_regionOverride;

bool allOf(std::string_view text, bool (*predicate)(char))
{
    return !text.empty() && std::all_of(text.begin(), text.end(), predicate);
}
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}
std::string uppered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

bool isCLocale(std::string_view name)
{
    auto base = name.substr(0, name.find_first_of(".@"));
    return base == "C" || base == "POSIX";
}

// The effective message locale: the first non-empty of the three variables.
std::string environmentLocale(const Locale::EnvironmentLookup& lookup)
{
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = lookup(name);
        if (value && *value)
            return value;
    }
    return "C";
}

const char* processEnvironment(const char* name) { return std::getenv(name); }

void appendUnique(std::vector<std::string>& list, std::string tag)
{
    if (std::find(list.begin(), list.end(), tag) == list.end())
        list.push_back(std::move(tag));
}

} // namespace

std::optional<Locale::Components> Locale::components(std::string_view identifier)
{
    if (isCLocale(identifier) && !identifier.empty())
        return Components { "en", "", "" };
    // A POSIX modifier may name the script (sr_RS@latin); the codeset never matters.
    std::string script;
    if (auto at = identifier.find('@'); at != std::string_view::npos) {
        auto modifier = lowered(identifier.substr(at + 1));
        if (modifier == "latin")
            script = "Latn";
        else if (modifier == "cyrillic")
            script = "Cyrl";
        identifier = identifier.substr(0, at);
    }
    // With "sr_RS.UTF-8@latin" the modifier is gone by now, so this leaves "sr_RS"; cutting at the
    // dot first would lose "latin".
    identifier = identifier.substr(0, identifier.find('.'));

    std::vector<std::string_view> subtags;
    size_t start = 0;
    // The <= lets a trailing separator yield an empty last subtag: "en_" gives "en" and "", which
    // the region check rejects. Empty input gives one empty subtag and fails the language check.
    while (start <= identifier.size()) {
        size_t end = identifier.find_first_of("-_", start);
        if (end == std::string_view::npos)
            end = identifier.size();
        subtags.push_back(identifier.substr(start, end - start));
        start = end + 1;
    }
    if (subtags.empty() || subtags[0].size() < 2 || subtags[0].size() > 3 || !allOf(subtags[0], isAsciiLetter))
        return std::nullopt;

    Components result;
    result.language = lowered(subtags[0]);
    // Old codes some systems still report.
    if (result.language == "iw")
        result.language = "he";
    else if (result.language == "in")
        result.language = "id";
    result.script = script;
    size_t next = 1;
    // The script is optional: "zh-Hant-TW" moves next on to "TW", while "pt_BR" leaves it at "BR".
    // A script written here replaces one from the modifier.
    if (next < subtags.size() && subtags[next].size() == 4 && allOf(subtags[next], isAsciiLetter)) {
        result.script = std::string(1, upper(subtags[next][0])) + lowered(subtags[next].substr(1));
        ++next;
    }
    // Only one subtag is tried as the region: two letters, or three digits as in "es-419". An
    // unrecognised one leaves the region empty, and later subtags are ignored.
    if (next < subtags.size()) {
        auto region = subtags[next];
        if ((region.size() == 2 && allOf(region, isAsciiLetter)) || (region.size() == 3 && allOf(region, isAsciiDigit)))
            result.region = uppered(region);
        else if (region.empty())
            return std::nullopt;
    }
    // Must follow the region step. A script already found wins: "zh_HK" becomes Hant, "zh-Hans-HK"
    // stays Hans.
    if (result.language == "zh" && result.script.empty())
        result.script = (result.region == "TW" || result.region == "HK" || result.region == "MO") ? "Hant" : "Hans";
    return result;
}

std::string Locale::languageTag(const Components& components)
{
    std::string tag = components.language;
    if (!components.script.empty())
        tag += "-" + components.script;
    if (!components.region.empty())
        tag += "-" + components.region;
    return tag;
}

std::vector<std::string> Locale::preferredLanguagesFromEnvironment(const EnvironmentLookup& lookup)
{
    std::string locale = environmentLocale(lookup);
    if (isCLocale(locale))
        return { "en" };
    std::vector<std::string> languages;
    if (const char* list = lookup("LANGUAGE"); list && *list) {
        std::string_view rest = list;
        while (!rest.empty()) {
            auto entry = rest.substr(0, rest.find(':'));
            // An entry as long as rest is the last one. "de::fr" gives "de", "" and "fr"; the
            // empty entry does not parse and is skipped.
            rest = entry.size() < rest.size() ? rest.substr(entry.size() + 1) : std::string_view();
            if (auto parsed = components(entry))
                appendUnique(languages, languageTag(*parsed));
        }
    }
    if (auto parsed = components(locale))
        appendUnique(languages, languageTag(*parsed));
    if (languages.empty())
        languages.push_back("en");
    return languages;
}

std::optional<std::string> Locale::regionFromEnvironment(const EnvironmentLookup& lookup)
{
    // "C" parses as English with no region, so it ends in nullopt below. LANGUAGE plays no part in
    // the region.
    auto parsed = components(environmentLocale(lookup));
    if (!parsed || parsed->region.empty())
        return std::nullopt;
    return parsed->region;
}

std::vector<std::string> Locale::preferredLanguages()
{
    {
        std::lock_guard lock(s_overrideMutex);
        if (s_languagesOverride) {
            std::vector<std::string> languages;
            // Entries are normalised on each read and unparseable ones dropped, so the result can
            // be empty even when the override is not.
            for (const auto& language : *s_languagesOverride) {
                if (auto parsed = components(language))
                    appendUnique(languages, languageTag(*parsed));
            }
            return languages;
        }
    }
    return preferredLanguagesFromEnvironment(processEnvironment);
}

void Locale::setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages)
{
    std::lock_guard lock(s_overrideMutex);
    s_languagesOverride = std::move(languages);
}

void Locale::setRegionOverride(std::optional<std::string> region)
{
    std::lock_guard lock(s_overrideMutex);
    s_regionOverride = region ? std::optional<std::string>(uppered(*region)) : std::nullopt;
}

Locale Locale::current()
{
    auto languages = preferredLanguages();
    // Parsing the front tag again succeeds because languageTag() built it from parsed components.
    // Only an override can leave the list empty.
    Components result = languages.empty() ? Components { "en", "", "" } : *components(languages.front());
    std::optional<std::string> region;
    {
        // preferredLanguages() has released this mutex by now; the mutex is not recursive, so that
        // call must stay outside the lock.
        std::lock_guard lock(s_overrideMutex);
        region = s_regionOverride;
    }
    if (!region)
        region = regionFromEnvironment(processEnvironment);
    if (!region && !result.region.empty())
        region = result.region;
    result.region = region.value_or("US");
    // The script was settled with the language's own region and survives a new one: "zh-Hant-TW"
    // with region override "US" gives "zh-Hant_US". With no overrides, LANGUAGE=en and
    // LANG=zh_TW.UTF-8 give "en_TW".
    return Locale(languageTag({ result.language, result.script, "" }) + "_" + result.region);
}

Locale::Locale(std::string_view identifier)
    : m_components(components(identifier).value_or(Components { "en", "", "" }))
{
}

std::string Locale::localeIdentifier() const
{
    // The empty region keeps languageTag() from adding "-TW", since this form joins the region
    // with "_".
    std::string identifier = languageTag({ m_components.language, m_components.script, "" });
    if (!m_components.region.empty())
        identifier += "_" + m_components.region;
    return identifier;
}

} // namespace tov
