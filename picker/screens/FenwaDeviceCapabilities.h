#pragma once

// What the picker's camera and location paths ask of the device. This platform has no
// camera and no location service, so it answers as a phone would whose camera is
// missing and whose location access the user denied: the camera permission is
// restricted, asking for it is answered no, and no camera is ever available. The
// picker's camera cell and location capture are built on these answers.
// Tests may stand in another camera permission (and the answer to asking for it) to
// reach the permission paths a phone with a camera takes; availability stays false,
// since there is no camera to open. Any thread.
// FIXME: move into the platform layer when it gains camera and location services.

#include <functional>
#include <optional>

// The phone platform's authorisation codes for the camera and for location.
enum class FenwaCaptureAuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

class FenwaDeviceCapabilities {
public:
    // Whether the device has a camera that can take pictures or movies: never here.
    static constexpr bool isCameraAvailable() { return false; }
    // The camera permission: restricted, as on a device that has no camera to grant.
    static FenwaCaptureAuthorizationStatus cameraAuthorizationStatus();
    // Asks the user for camera access while the permission is not determined, and
    // records the answer; otherwise answers whether access is authorised. The answer
    // comes on the main queue on a later turn, never inside the call.
    static void requestCameraAccess(std::function<void(bool granted)> completion);
    // How many times the user was asked (the question is only put while undetermined).
    static int cameraAccessRequestCount();
    // The location permission: denied.
    static FenwaCaptureAuthorizationStatus locationAuthorizationStatus() { return FenwaCaptureAuthorizationStatus::Denied; }

    // For tests: the camera permission to report and what the user answers when asked
    // (nullopt restores the device's own, restricted). Resets the request count.
    struct CameraPermission {
        FenwaCaptureAuthorizationStatus status { FenwaCaptureAuthorizationStatus::NotDetermined };
        bool grantsWhenAsked { false };
    };
    static void setCameraPermissionOverride(std::optional<CameraPermission> permission);
};
