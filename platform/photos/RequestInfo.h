#pragma once

// What comes with every request result, as typed values rather than a dictionary:
// the request id, whether the image is a degraded (early, smaller) one, whether the
// request was cancelled, whether the item is in the cloud only and was not fetched,
// and the error when the request failed. Plain value.

#include "platform/foundation/Error.h"
#include "platform/photos/PhotosTypes.h"

#include <optional>

namespace tov {

struct RequestInfo {
    ImageRequestID requestID { kInvalidImageRequestID };
    bool degraded { false };
    bool cancelled { false };
    bool inCloud { false };
    std::optional<Error> error;
};

} // namespace tov
