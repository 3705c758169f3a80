#pragma once

// The picker's one location helper (manager()): the camera path asks it for the place
// a new photo or video was taken. It starts the platform's location updates and, on
// the first answer, stops them and hands the locations (and, when asked, their
// placemarks) to the blocks of the last start, or reports the failure.
// This platform has no location hardware and its location access is denied
// (FenwaDeviceCapabilities), so every start ends in a "denied" failure, reported on a
// later main-queue turn as the platform's location service reports it.
// Main thread only. The blocks may start or stop the manager again while called
// (each call works on its own copy of the blocks of the start it answers).

#include "platform/foundation/Error.h"
#include "platform/photos/GeoLocation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZKOSFenwaLocationIccpManager : public std::enable_shared_from_this<ZKOSFenwaLocationIccpManager> {
public:
    // The location service's error domain and its "access denied" code.
    static constexpr const char* kLocationErrorDomain = "kCLErrorDomain";
    static constexpr int64_t kLocationErrorDenied = 1;

    // What reverse geocoding finds for a location.
    struct Placemark {
        tov::GeoLocation location;
        std::string name;
    };
    using SuccessBlock = std::function<void(const std::vector<tov::GeoLocation>& locations)>;
    using FailureBlock = std::function<void(const tov::Error& error)>;
    using GeocodeBlock = std::function<void(const std::vector<Placemark>& placemarks)>;

    // The shared instance; creating it asks the platform for when-in-use access.
    static std::shared_ptr<ZKOSFenwaLocationIccpManager> manager();

    void startLocation();
    void startLocationWithSuccessBlockFailureBlock(SuccessBlock successBlock, FailureBlock failureBlock);
    void startLocationWithGeocoderBlock(GeocodeBlock geocodeBlock);
    void startLocationWithSuccessBlockFailureBlockGeocoderBlock(SuccessBlock successBlock, FailureBlock failureBlock,
        GeocodeBlock geocodeBlock);
    // Stops the updates; an answer not yet delivered is dropped.
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return m_updating; }

    // The location service's delegate calls.
    void locationManagerDidUpdateLocations(const std::vector<tov::GeoLocation>& locations);
    void locationManagerDidFailWithError(const tov::Error& error);

    ZKOSFenwaLocationIccpManager();

private:
    void startUpdatingLocation();

    // Main thread only.
    SuccessBlock m_successBlock;
    FailureBlock m_failureBlock;
    GeocodeBlock m_geocodeBlock;
    bool m_updating { false };
    // Each start's pending answer carries its number, so a stop (or a newer start)
    // makes an older answer stale.
    uint64_t m_startSerial { 0 };
};
