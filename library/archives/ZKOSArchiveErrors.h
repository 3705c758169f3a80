#pragma once

// Error domains and codes of the archive layer. The zip class reports in its own domain
// with the codes -1 to -6; the readers of the other formats report in ours, carrying the
// reading library's message. Both domains share the codes for the extraction limits and
// for a missing volume, so callers can test for them without knowing the format.

#include "platform/foundation/Error.h"

#include <cstdint>
#include <string>

inline constexpr const char* kVqZipArchiveErrorDomain = "VqZipArchiveErrorDomain";
inline constexpr const char* kZKOSArchiveErrorDomain = "ZKOSArchiveErrorDomain";

// Codes shared by both domains.
inline constexpr int64_t kZKOSArchiveErrorUnreadable = -1;
inline constexpr int64_t kZKOSArchiveErrorWriteFailed = -5;
inline constexpr int64_t kZKOSArchiveErrorInvalidArguments = -6;
inline constexpr int64_t kZKOSArchiveErrorEncryptionUnsupported = -7;
inline constexpr int64_t kZKOSArchiveErrorLimitsExceeded = -8;
inline constexpr int64_t kZKOSArchiveErrorMissingVolume = -9;

inline constexpr const char* kZKOSArchiveLimitsExceededText = "archive exceeds the extraction limits";
inline constexpr const char* kZKOSArchiveWriteFailedText = "Failed to write file (check your free space)";

namespace ZKOSArchiveErrors {

inline tov::Error make(const std::string& domain, int64_t code, std::string text)
{
    return tov::Error::make(domain, code, std::move(text));
}

// -9 "missing volume "NAME"", NAME being the volume's file name.
inline tov::Error missingVolume(const std::string& domain, const std::string& volumeName)
{
    return make(domain, kZKOSArchiveErrorMissingVolume, "missing volume \"" + volumeName + "\"");
}

}
