/*
 * Starts a location request and answers it through blocks held by one shared manager. The public
 * start variants funnel into a single method, which begins the updates and then stores the three
 * blocks, with an absent one kept empty. When access is not authorized, the answer is a failure
 * queued on the main queue, and it reaches the failure block only if its start is still the
 * current one. Locations come in through the delegate call, which stops the updates before any
 * block runs.
 */
#include "picker/screens/ZKOSFenwaLocationIccpManager.h"

#include "picker/screens/FenwaDeviceCapabilities.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"

std::shared_ptr<ZKOSFenwaLocationIccpManager> ZKOSFenwaLocationIccpManager::manager()
{
    static std::shared_ptr<ZKOSFenwaLocationIccpManager> instance = std::make_shared<ZKOSFenwaLocationIccpManager>();
    return instance;
}

ZKOSFenwaLocationIccpManager::ZKOSFenwaLocationIccpManager()
{
    // Asking for when-in-use access: the platform answers at once, and it answers
    // denied, so there is nothing to wait for.
    (void)FenwaDeviceCapabilities::locationAuthorizationStatus();
}

void ZKOSFenwaLocationIccpManager::startLocation()
{
    startLocationWithSuccessBlockFailureBlockGeocoderBlock(nullptr, nullptr, nullptr);
}

void ZKOSFenwaLocationIccpManager::startLocationWithSuccessBlockFailureBlock(SuccessBlock successBlock, FailureBlock failureBlock)
{
    startLocationWithSuccessBlockFailureBlockGeocoderBlock(std::move(successBlock), std::move(failureBlock), nullptr);
}

void ZKOSFenwaLocationIccpManager::startLocationWithGeocoderBlock(GeocodeBlock geocodeBlock)
{
    startLocationWithSuccessBlockFailureBlockGeocoderBlock(nullptr, nullptr, std::move(geocodeBlock));
}

void ZKOSFenwaLocationIccpManager::startLocationWithSuccessBlockFailureBlockGeocoderBlock(SuccessBlock successBlock,
    FailureBlock failureBlock, GeocodeBlock geocodeBlock)
{
    // Starting before the blocks are stored works because the failure is queued, not called here:
    // by the time it runs on main, the blocks of this start are in place. Calling it directly
    // would reach the previous start's blocks.
    startUpdatingLocation();
    m_successBlock = std::move(successBlock);
    m_failureBlock = std::move(failureBlock);
    m_geocodeBlock = std::move(geocodeBlock);
}

void ZKOSFenwaLocationIccpManager::startUpdatingLocation()
{
    TOV_ASSERT_MAIN_THREAD("ZKOSFenwaLocationIccpManager::startUpdatingLocation");
    m_updating = true;
    // With start, stop, start the serial goes 1, 2, 3. The first start's queued answer still
    // carries 1, so it is dropped even though m_updating is true again.
    const uint64_t serial = ++m_startSerial;
    if (FenwaDeviceCapabilities::locationAuthorizationStatus() == FenwaCaptureAuthorizationStatus::Authorized)
        return;
    // The platform's location service answers a start without access with a failure,
    // never synchronously inside the start.
    std::weak_ptr<ZKOSFenwaLocationIccpManager> weak = weak_from_this();
    tov::dispatchAsyncMain([weak, serial] {
        auto self = weak.lock();
        if (!self || !self->m_updating || self->m_startSerial != serial)
            return;
        self->locationManagerDidFailWithError(tov::Error::make(kLocationErrorDomain, kLocationErrorDenied,
            "The location service is not allowed to run."));
    });
}

void ZKOSFenwaLocationIccpManager::stopUpdatingLocation()
{
    TOV_ASSERT_MAIN_THREAD("ZKOSFenwaLocationIccpManager::stopUpdatingLocation");
    m_updating = false;
    ++m_startSerial;
}

void ZKOSFenwaLocationIccpManager::locationManagerDidUpdateLocations(const std::vector<tov::GeoLocation>& locations)
{
    // Stopping comes before the blocks so that a block which starts the manager again keeps its
    // new start running.
    stopUpdatingLocation();
    // Both blocks are copied before either is called: a start made inside the success block
    // replaces the members, and the geocode answer still has to go to the request these locations
    // belong to.
    auto success = m_successBlock;
    auto geocode = m_geocodeBlock;
    if (success)
        success(locations);
    if (geocode && !locations.empty()) {
        // There is no geocoder on this platform: reverse geocoding finds no placemark,
        // answered later on the main queue as the platform's geocoder answers.
        tov::dispatchAsyncMain([geocode] { geocode({}); });
    }
}

void ZKOSFenwaLocationIccpManager::locationManagerDidFailWithError(const tov::Error& error)
{
    tov::logLine("定位失败, 错误: " + error.toString());
    auto failure = m_failureBlock;
    if (failure)
        failure(error);
}
