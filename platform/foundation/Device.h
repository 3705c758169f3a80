#pragma once

// The facts of the simulated device, read from DeviceSettings with defaults that
// follow its idiom: a phone is 390 × 844 points at scale 3 with 47/34 safe-area
// insets, a tablet 820 × 1180 at scale 2 with 24/20. A value snapshot: cheap to copy
// and safe on any thread; current() reads DeviceSettings::current().

#include "platform/foundation/DeviceSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

enum class DeviceIdiom {
    Phone,
    Tablet,
};

enum class NetworkReachability {
    NotReachable,
    ViaWiFi,
    ViaCellular,
};

class Device {
public:
    struct Insets {
        double top { 0 };
        double left { 0 };
        double bottom { 0 };
        double right { 0 };
    };

    // Setting keys, for DeviceSettings and its environment and command-line forms.
    static constexpr const char* kIdiomKey = "idiom"; // "phone" | "tablet"
    static constexpr const char* kScreenWidthKey = "screen_width"; // points
    static constexpr const char* kScreenHeightKey = "screen_height"; // points
    static constexpr const char* kScaleKey = "scale";
    static constexpr const char* kSafeAreaTopKey = "safe_area_top";
    static constexpr const char* kSafeAreaLeftKey = "safe_area_left";
    static constexpr const char* kSafeAreaBottomKey = "safe_area_bottom";
    static constexpr const char* kSafeAreaRightKey = "safe_area_right";
    static constexpr const char* kSystemVersionKey = "system_version";
    static constexpr const char* kModelKey = "model";
    static constexpr const char* kLanguagesKey = "languages"; // "en,fr" or a JSON list
    static constexpr const char* kRegionKey = "region"; // "US"
    static constexpr const char* kNetworkKey = "network"; // "wifi" | "cellular" | "none"

    static Device current();
    static Device fromSettings(const DeviceSettings& settings);

    DeviceIdiom idiom { DeviceIdiom::Phone };
    double screenWidth { 390 };
    double screenHeight { 844 };
    double scale { 3 };
    Insets safeAreaInsets { 47, 0, 34, 0 };
    std::string systemVersion { "18.0" };
    // The machine's hardware name (uname) unless set.
    std::string model;
    // Empty when not set: the locale then comes from the environment.
    std::vector<std::string> preferredLanguages;
    std::string region;
    // Set only when the settings force the network state.
    std::optional<NetworkReachability> networkOverride;
};

} // namespace tov
