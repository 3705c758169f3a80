/*
 * Gives each service name a preferences file of its own under the current sandbox, so "rating" is
 * kept in tov.services.rating.json, and reports a failed save in the log instead of to the caller.
 */
#include "platform/services/ServiceStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace tov {

std::shared_ptr<UserDefaults> ServiceStore::open(const std::string& name)
{
    return UserDefaults::create(Sandbox::current()->preferencesDirectory() / ("tov.services." + name + ".json"));
}

void ServiceStore::save(UserDefaults& store)
{
    if (auto written = store.synchronize(); written.isError())
        logLine("ServiceStore: could not save " + store.file().string() + ": " + written.error().toString());
}

} // namespace tov
