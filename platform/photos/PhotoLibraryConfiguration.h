#pragma once

// How a photo library starts: its folder, the access the app has at start, and the
// cloud stand-in's behaviour. The device settings fill it for the app; tests fill it
// for their own library in a temporary folder. Plain value.

#include "platform/photos/PhotosTypes.h"

#include <memory>
#include <set>
#include <string>

namespace tov {

class MediaProber;

struct PhotoLibraryConfiguration {
    // The device's photos/ folder: media/, offloaded/, thumbnails/, tmp/ and the index.
    std::string rootPath;

    // Access at start. NotDetermined lets the first request ask the prompt; an answer
    // given then is kept in the index and used on later starts.
    AuthorizationStatus initialAuthorization { AuthorizationStatus::Authorized };
    // With Limited: the assets shared with the app, by original file name
    // (case-insensitive), added to those shared before.
    std::set<std::string> limitedOriginalFilenames;

    // Cloud stand-in: assets whose original file name (case-insensitive) is listed,
    // or every asset with cloudOnlyEverything, are kept "in the cloud only" (their
    // file moved to offloaded/) each time the library opens.
    std::set<std::string> cloudOnlyOriginalFilenames;
    bool cloudOnlyEverything { false };
    // How long a "download" takes, timed by the main run loop's clock.
    double cloudDownloadSeconds { 2.0 };
    // Every download fails with the cloud error domain after that time.
    bool cloudDownloadsFail { false };

    // Named in the system's delete confirmation ("Allow “X” to delete ..."). The
    // device's library takes the main bundle's display name (device setting app_name
    // beats it).
    std::string applicationName { "This app" };

    // Assets added within this window show in Recently Added; deleted assets stay
    // in Recently Deleted this long, then are removed for good when the library opens.
    double recentlyAddedSeconds { 30.0 * 24 * 3600 };
    double recentlyDeletedRetentionSeconds { 30.0 * 24 * 3600 };

    // Reads media facts from files; empty means the library's own prober.
    std::shared_ptr<MediaProber> prober;
};

} // namespace tov
