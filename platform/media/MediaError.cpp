/*
 * Builds errors in the media domain, adding the file path to the user info only when given.
 */
#include "platform/media/MediaError.h"

namespace tov {

Error makeMediaError(MediaErrorCode code, std::string description, std::string path)
{
    Error error = Error::make(kMediaErrorDomain, code, std::move(description));
    if (!path.empty())
        error.userInfo[kFilePathErrorKey] = std::move(path);
    return error;
}

} // namespace tov
