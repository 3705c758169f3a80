/*
 * Keeps one process-wide camera permission and a request count behind a mutex, and answers
 * permission questions from them. With no override set, the status is restricted and requests are
 * refused; a request can change the stored status only while it is not determined.
 */
#include "picker/screens/FenwaDeviceCapabilities.h"

#include "platform/foundation/DispatchQueue.h"

#include <mutex>

namespace {

struct CameraState {
    std::mutex mutex;
    std::optional<FenwaDeviceCapabilities::CameraPermission> permission;
    int requests { 0 };
};

CameraState& cameraState()
{
    // A function-local static is created on first use, and the language guarantees that this
    // happens once even when threads race.
    static CameraState state;
    return state;
}

} // namespace

FenwaCaptureAuthorizationStatus FenwaDeviceCapabilities::cameraAuthorizationStatus()
{
    auto& state = cameraState();
    std::lock_guard lock(state.mutex);
    return state.permission ? state.permission->status : FenwaCaptureAuthorizationStatus::Restricted;
}

void FenwaDeviceCapabilities::requestCameraAccess(std::function<void(bool granted)> completion)
{
    bool granted = false;
    {
        auto& state = cameraState();
        std::lock_guard lock(state.mutex);
        // With an override of NotDetermined that grants when asked, the first call raises the
        // count to 1 and stores Authorized. A second call finds that status and answers true
        // without counting again.
        if (state.permission && state.permission->status == FenwaCaptureAuthorizationStatus::NotDetermined) {
            ++state.requests;
            granted = state.permission->grantsWhenAsked;
            state.permission->status = granted ? FenwaCaptureAuthorizationStatus::Authorized : FenwaCaptureAuthorizationStatus::Denied;
        } else {
            granted = state.permission && state.permission->status == FenwaCaptureAuthorizationStatus::Authorized;
        }
    }
    // Posted after the lock is released, with the answer copied, so the completion may call back
    // into this class without deadlocking. An empty completion is skipped, though the status has
    // still been updated.
    if (completion)
        tov::dispatchAsyncMain([completion = std::move(completion), granted] { completion(granted); });
}

int FenwaDeviceCapabilities::cameraAccessRequestCount()
{
    auto& state = cameraState();
    std::lock_guard lock(state.mutex);
    return state.requests;
}

void FenwaDeviceCapabilities::setCameraPermissionOverride(std::optional<CameraPermission> permission)
{
    auto& state = cameraState();
    std::lock_guard lock(state.mutex);
    state.permission = permission;
    state.requests = 0;
}
