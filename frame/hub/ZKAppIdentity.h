#pragma once

// The app's identity as the settings hub keeps it: the store identifier of the app
// and of its companion app Quennick, the feedback address and name, the publisher account and the ad keywords. Plain
// values the application delegate fills before launch; ZKSettingsConfig is one, so
// they read as the hub's own properties. Main thread only.

#include <string>
#include <vector>

struct ZKAppIdentity {
    // The store page of the companion app Quennick (the library's Convert, help page Four
    // and the More Settings sheet open it).
    static constexpr const char* kQuennickStoreIdentifier = "1613840185";

    std::string liteVersionAppId;
    std::string fadebackEmail;
    std::string fadebackAppName;
    std::string artistId;
    std::vector<std::string> admobAdKeyWords;
};
