/*
 * Looks up the platform's own texts in a bundle nested in the current main bundle's folder, and
 * tells the language and writing direction that go with them. Both localized() and language() go
 * through bundle(), which keeps one shared platform bundle and makes a new one when the main
 * bundle is a different object.
 */
#include "platform/foundation/SystemText.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

#include <mutex>

namespace tov {

std::shared_ptr<Bundle> SystemText::bundle()
{
    struct Cache {
        std::mutex mutex;
        std::shared_ptr<Bundle> mainBundle;
        std::shared_ptr<Bundle> platformBundle;
    };
    // Never destroyed: a text may still be asked for while the process's globals go.
    static auto* cache = new Cache();
    // Fetched before the lock is taken, so the cache's mutex is not held during that call.
    auto current = Bundle::main();
    std::lock_guard lock(cache->mutex);
    // The main bundle is made again when its path changes (tests, TOVANIQUE_RESOURCES).
    if (current != cache->mainBundle) {
        cache->mainBundle = current;
        cache->platformBundle = std::make_shared<Bundle>(current->bundlePath() + "/" + kBundleName);
    }
    return cache->platformBundle;
}

std::string SystemText::localized(const std::string& english)
{
    return bundle()->localizedString(english, english);
}

std::string SystemText::language()
{
    const auto preferred = bundle()->preferredLocalizations();
    return preferred.empty() ? "en" : preferred.front();
}

bool SystemText::isRightToLeft(std::string_view language)
{
    auto parts = Locale::components(language);
    if (!parts)
        return false;
    // A script named in the tag outranks the language: "ar-Latn" is left to right although "ar" is
    // in the list below.
    if (!parts->script.empty())
        return parts->script == "Arab" || parts->script == "Hebr";
    for (const char* written : { "ar", "he", "fa", "ur", "ps", "sd", "ug", "yi", "dv", "ckb" }) {
        if (parts->language == written)
            return true;
    }
    return false;
}

void SystemText::reportBadTranslation(const std::string& english, const std::string& translated)
{
    logLine("SystemText: the translation \"" + translated + "\" does not take the arguments of \"" + english + "\"; showing English");
}

} // namespace tov
