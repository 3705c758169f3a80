#pragma once

// What the ad layer reads from the app around it: the settings hub's ad configuration
// (identifiers, switches, intervals, hooks and the ads-enabled gate), the network
// state, the top-most screens and the status-bar orientation. The ad layer sits below
// the hub, so the hub installs itself here when it is made (setCurrent); without one
// the ad layer sees ads disabled, no network and no screens. Also the ad layer's clock
// ("now" is the main loop's, virtual in tests) and its one random source (identifier
// lists, the first banner network), which tests replace by a seeded one.
// Main thread only, but for setCurrent and current, which any thread may call (the
// hub is made on whichever thread first asks for it).

#include "frame/base/ZKAdsConfiguration.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov {
class ViewController;
}

class ZKAdsEnvironment {
public:
    virtual ~ZKAdsEnvironment() = default;

    virtual ZKAdsConfiguration& adsConfiguration() = 0;
    virtual bool isInternetConnected() const = 0;
    virtual std::shared_ptr<tov::ViewController> topMostController() const = 0;
    virtual std::shared_ptr<tov::ViewController> topMostFullScreenViewController() const = 0;
    // The platform's orientation number (0 unknown; 3 and 4 are landscape).
    virtual int64_t currentStatusBarOrientation() const = 0;

    // Held weakly; null (or gone) means the empty environment above.
    static void setCurrent(std::weak_ptr<ZKAdsEnvironment> environment);
    static std::shared_ptr<ZKAdsEnvironment> current();

    // The main loop's clock, in seconds.
    static double now();
    // The next number of the random source; an empty source restores the default
    // (seeded from the machine).
    static uint32_t random();
    static void setRandomSource(std::function<uint32_t()> source);
    // The single identifier, or a random element (random number modulo the length) of
    // the list when the list is not empty.
    static std::string chooseIdentifier(const std::string& single, const std::vector<std::string>& list);
    // Whether the main screen is a tablet's.
    static bool isTablet();
    // Whether the main screen is wider than tall as the user sees it now.
    static bool isScreenWiderThanTall();
    static bool isLandscapeOrientation(int64_t orientation) { return orientation == 3 || orientation == 4; }
};
