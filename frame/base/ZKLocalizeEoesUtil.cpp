/*
 * Looks each text up twice: first in the cached localised bundle with the caller's default, then
 * in the main bundle with that result as the default, so a main-bundle entry wins. The bundle is
 * resolved on demand under the mutex and shared by later lookups until it is reset. Joining
 * phrases uses the same lookup, with the format itself as key.
 */
#include "frame/base/ZKLocalizeEoesUtil.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex s_mutex;
// Guarded by s_mutex.
std::shared_ptr<tov::Bundle> s_cachedBundle;

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::shared_ptr<tov::Bundle> resolveBundle()
{
    auto main = tov::Bundle::main();
    auto localize = main->bundleForResource("Localize", "bundle");
    if (!localize)
        return main;
    auto folder = ZKLocalizeEoesUtil::localizationForPreferredLanguages(tov::Locale::preferredLanguages(),
        localize->localizations());
    std::string path = localize->bundlePath();
    if (folder)
        path += "/" + *folder + ".lproj";
    auto bundle = tov::Bundle::atPath(path);
    return bundle ? bundle : main;
}

}

std::optional<std::string> ZKLocalizeEoesUtil::localizationForPreferredLanguages(
    const std::vector<std::string>& preferredLanguages, const std::vector<std::string>& localizations)
{
    std::string first = preferredLanguages.empty() ? "en" : preferredLanguages.front();
    std::string candidate = first;
    if (auto components = tov::Locale::components(first)) {
        candidate = components->language;
        if (!components->script.empty())
            candidate += "-" + components->script;
    }
    // Only the first preferred language is tried. "zh-Hant" without a folder is cut to "zh"; a
    // candidate without "-" stays whole, because find gives npos, and fails the next check again.
    if (!contains(localizations, candidate))
        candidate = candidate.substr(0, candidate.find('-'));
    if (!contains(localizations, candidate))
        return std::nullopt;
    return candidate;
}

std::string ZKLocalizeEoesUtil::joinedPhrases(const std::string& first, const std::string& second)
{
    auto joined = tov::formatChecked(localizedStringForKeyWithDefault("%@, %@", "%@, %@"), first, second);
    return joined.isError() ? first + ", " + second : joined.value();
}

std::shared_ptr<tov::Bundle> ZKLocalizeEoesUtil::cachedBundle()
{
    std::lock_guard lock(s_mutex);
    // resolveBundle runs with s_mutex held, so it must not call back into cachedBundle: the mutex
    // is not recursive.
    if (!s_cachedBundle)
        s_cachedBundle = resolveBundle();
    // The returned copy keeps the bundle alive for its caller even if resetCachedBundle runs
    // meanwhile.
    return s_cachedBundle;
}

void ZKLocalizeEoesUtil::resetCachedBundle()
{
    std::lock_guard lock(s_mutex);
    s_cachedBundle.reset();
}

std::string ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(const std::string& key, const std::string& defaultText)
{
    std::string text = cachedBundle()->localizedString(key, defaultText);
    return tov::Bundle::main()->localizedString(key, text);
}
