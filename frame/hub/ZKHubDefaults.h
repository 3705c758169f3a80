#pragma once

// The settings hub's values that outlive the process, in the user-defaults store: the
// upgrade and long-time-user flags (each change saved and announced), whether the
// network allowed ad requests at the last look, the screen-appearance count that
// paces full-screen ads, and whether this version was ever found live in the store.
// Stateless over UserDefaults::standard(); main thread only.

#include <cstdint>
#include <string>

class ZKHubDefaults {
public:
    static constexpr const char* kViewAppearForFullAdsKey = "Key_ViewAppear_For_FullAds";
    static constexpr const char* kCanRequestAdsByNetworkKey = "KeyCanRequestAdsByNetwork";
    static constexpr const char* kVersionOnlineKey = "keyDangQianShiFouYunXingZhong";
    static constexpr const char* kUpgradedFromOldVersionKey = "Key_User_Upgraded_From_OldVersion";
    static constexpr const char* kVersionUserLongTimeKey = "KEY_VERSION_USER_LANG_TIME";
    // Posted (object nil) after each change of the two flags.
    static constexpr const char* kUpgradeFromOldVersionStateChangedNotification = "keyNotificationUpgradeFromOldVersionStateChanged";
    static constexpr const char* kVersionUserLongTimeDidChangeNotification = "KEY_VERSION_USER_LANG_TIME_DID_CHANGE";

    static void setUpgradeFromOldVersion(bool upgraded);
    static bool isUpgradeFromOldVersion();
    static void setVersionUserLongTime(bool longTime);
    static bool isVersionUserLongTime();

    // Network status codes: 0 none, 1 Wi-Fi, 2 cellular; ads may be asked for on 1 or 2.
    static void storeCanRequestAdsByNetwork(int64_t status);
    static bool canRequestAdsForColdStartOpenAd();

    // A full-screen ad shown makes up for one screen appearance.
    static void decreaseViewAppearCountForShowFullscreenAd();
    static void clearViewAppearCountForShowFullscreenAd();

    // Sticky: true once the running version was found live in the store (not newer
    // than latestStoreVersion, which is empty while the store's answer is unknown).
    static bool isVersionLiveInStore(const std::string& runningVersion, const std::string& latestStoreVersion);
};
