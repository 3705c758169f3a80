/*
 * Each call goes straight to the shared user-defaults store, so no value is cached here and a
 * getter sees the latest write at once. The two flag setters share one path: write, save, then
 * announce. The network and store-version results are saved without an announcement, so code that
 * needs them has to ask again.
 */
#include "frame/hub/ZKHubDefaults.h"

#include "frame/base/ZKUserDefaultsConvenience.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/VersionNumber.h"

namespace {

// A failed save is only logged. The caller carries on, and a flag's notification is still posted.
void save(const char* what)
{
    if (auto written = tov::UserDefaults::standard()->synchronize(); written.isError())
        tov::logLine(std::string("The settings hub could not save ") + what + ": " + written.error().toString());
}

void setFlagAndAnnounce(const char* key, bool value, const char* notification)
{
    // The value is written before the post, so an observer that reads the flag in its handler gets
    // the new one. Setting the same value again posts again.
    tov::UserDefaults::standard()->setBool(key, value);
    save(key);
    tov::NotificationCenter::defaultCenter()->postNotificationName(notification);
}

}

void ZKHubDefaults::setUpgradeFromOldVersion(bool upgraded)
{
    TOV_ASSERT_MAIN_THREAD("ZKHubDefaults::setUpgradeFromOldVersion");
    setFlagAndAnnounce(kUpgradedFromOldVersionKey, upgraded, kUpgradeFromOldVersionStateChangedNotification);
}

bool ZKHubDefaults::isUpgradeFromOldVersion()
{
    return tov::UserDefaults::standard()->boolForKey(kUpgradedFromOldVersionKey);
}

void ZKHubDefaults::setVersionUserLongTime(bool longTime)
{
    TOV_ASSERT_MAIN_THREAD("ZKHubDefaults::setVersionUserLongTime");
    setFlagAndAnnounce(kVersionUserLongTimeKey, longTime, kVersionUserLongTimeDidChangeNotification);
}

bool ZKHubDefaults::isVersionUserLongTime()
{
    return tov::UserDefaults::standard()->boolForKey(kVersionUserLongTimeKey);
}

void ZKHubDefaults::storeCanRequestAdsByNetwork(int64_t status)
{
    TOV_ASSERT_MAIN_THREAD("ZKHubDefaults::storeCanRequestAdsByNetwork");
    // Codes other than 1 and 2, such as 0 or -1, store false and so replace an earlier true.
    tov::UserDefaults::standard()->setBool(kCanRequestAdsByNetworkKey, status == 1 || status == 2);
    save(kCanRequestAdsByNetworkKey);
}

bool ZKHubDefaults::canRequestAdsForColdStartOpenAd()
{
    return tov::UserDefaults::standard()->boolForKey(kCanRequestAdsByNetworkKey);
}

void ZKHubDefaults::decreaseViewAppearCountForShowFullscreenAd()
{
    TOV_ASSERT_MAIN_THREAD("ZKHubDefaults::decreaseViewAppearCountForShowFullscreenAd");
    ZKUserDefaultsConvenience::addToIntegerForKey(*tov::UserDefaults::standard(), -1, kViewAppearForFullAdsKey);
}

void ZKHubDefaults::clearViewAppearCountForShowFullscreenAd()
{
    TOV_ASSERT_MAIN_THREAD("ZKHubDefaults::clearViewAppearCountForShowFullscreenAd");
    tov::UserDefaults::standard()->setInteger(kViewAppearForFullAdsKey, 0);
    save(kViewAppearForFullAdsKey);
}

bool ZKHubDefaults::isVersionLiveInStore(const std::string& runningVersion, const std::string& latestStoreVersion)
{
    TOV_ASSERT_MAIN_THREAD("ZKHubDefaults::isVersionLiveInStore");
    auto defaults = tov::UserDefaults::standard();
    // The stored answer comes first, so a later call with an empty store version still returns
    // true.
    if (defaults->boolForKey(kVersionOnlineKey))
        return true;
    // Running 2.1 against 2.0 in the store returns false and stores nothing, so the next call
    // compares again; 2.0 against 2.0 goes on to be recorded. The empty check keeps an unknown
    // version out of the comparison.
    if (latestStoreVersion.empty() || tov::VersionNumber::compare(runningVersion, latestStoreVersion) > 0)
        return false;
    defaults->setBool(kVersionOnlineKey, true);
    save(kVersionOnlineKey);
    return true;
}
