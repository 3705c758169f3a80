#pragma once

// What the picker's camera and location paths ask of the device. This platform has no
// camera and no location service, so it answers as a phone would whose camera is
// missing and whose location access the user denied; the picker's camera cell and
// location capture are built on these answers and stay off. Pure; any thread.
// FIXME: move into the platform layer when it gains camera and location services.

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
    static bool isCameraAvailable() { return false; }
    // The camera permission: restricted, as on a device that has no camera to grant.
    static FenwaCaptureAuthorizationStatus cameraAuthorizationStatus() { return FenwaCaptureAuthorizationStatus::Restricted; }
    // The location permission: denied.
    static FenwaCaptureAuthorizationStatus locationAuthorizationStatus() { return FenwaCaptureAuthorizationStatus::Denied; }
};
