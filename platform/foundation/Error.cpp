/*
 * Builds errors and turns them into text; the description lives in the user info, and a missing
 * one is made up from domain and code when it is read.
 */
#include "platform/foundation/Error.h"

#include <cstring>

namespace tov {

Error Error::make(std::string domain, int64_t code, std::string description)
{
    Error error;
    error.domain = std::move(domain);
    error.code = code;
    // An empty description leaves the key out, so localizedDescription() falls back to its generic
    // sentence.
    if (!description.empty())
        error.userInfo[kLocalizedDescriptionKey] = std::move(description);
    return error;
}

Error Error::fromErrno(int err, const std::string& path)
{
    std::string text = std::strerror(err);
    if (!path.empty())
        text += ": " + path;
    Error error = make(kPOSIXErrorDomain, err, text);
    // The path is kept apart from the text as well, so code can read it without parsing.
    if (!path.empty())
        error.userInfo[kFilePathErrorKey] = path;
    return error;
}

std::string Error::localizedDescription() const
{
    auto it = userInfo.find(kLocalizedDescriptionKey);
    if (it != userInfo.end())
        return it->second;
    return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

std::string Error::toString() const
{
    return domain + " " + std::to_string(code) + ": " + localizedDescription();
}

} // namespace tov
