#pragma once

// A place on Earth as the library stores it with an asset: WGS 84 latitude and
// longitude in degrees, altitude in metres when known. Plain value, any thread.

#include <optional>

namespace tov {

struct GeoLocation {
    double latitude { 0 };
    double longitude { 0 };
    std::optional<double> altitude;

    bool operator==(const GeoLocation&) const = default;
};

} // namespace tov
