#pragma once

// How a video request is served: version (this library keeps no edits, so current and
// original are the same file), delivery mode, whether the cloud may be reached, and a
// download progress handler (library callback queue). Plain value.

#include "platform/photos/ImageRequestOptions.h"
#include "platform/photos/PhotosTypes.h"

namespace tov {

struct VideoRequestOptions {
    VideoRequestVersion version { VideoRequestVersion::Current };
    VideoRequestDeliveryMode deliveryMode { VideoRequestDeliveryMode::Automatic };
    bool networkAccessAllowed { false };
    RequestProgressHandler progressHandler;
};

} // namespace tov
