#include "platform/foundation/SystemText.h"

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

void SystemText::reportBadTranslation(const std::string& english, const std::string& translated)
{
    logLine("SystemText: the translation \"" + translated + "\" does not take the arguments of \"" + english + "\"; showing English");
}

} // namespace tov
