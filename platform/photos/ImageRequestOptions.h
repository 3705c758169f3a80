#pragma once

// How an image or image-data request is served: delivery mode (opportunistic gives a
// degraded image first, then the final one; high quality and fast give one), resize
// mode, version, whether the cloud may be reached, and a download progress handler
// (called on the library's callback queue with 0..1, an error on failure, and a
// stop flag that cancels the request when set). Plain value.

#include "platform/foundation/Error.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/photos/RequestInfo.h"

#include <functional>
#include <optional>

namespace tov {

using RequestProgressHandler = std::function<void(double progress, const std::optional<Error>& error, bool& stop, const RequestInfo& info)>;

struct ImageRequestOptions {
    ImageRequestDeliveryMode deliveryMode { ImageRequestDeliveryMode::Opportunistic };
    ImageRequestResizeMode resizeMode { ImageRequestResizeMode::Fast };
    ImageRequestVersion version { ImageRequestVersion::Current };
    bool networkAccessAllowed { false };
    RequestProgressHandler progressHandler;
};

} // namespace tov
