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
inline constexpr int64_t kZKOSArchiveErrorCancelled = -10;

// Starts the text of every limits error, which goes on with the bound that was passed.
inline constexpr const char* kZKOSArchiveLimitsExceededText = "Extraction stopped and nothing was kept: ";
inline constexpr const char* kZKOSArchiveCancelledText = "Extraction cancelled; nothing was kept";

// The zip class's texts, shared by both of its reading libraries.
inline constexpr const char* kVqZipOpenFailedText = "failed to open zip file";
inline constexpr const char* kVqZipNoFirstEntryText = "failed to open first file in zip file";
inline constexpr const char* kVqZipEntryOpenFailedText = "failed to open file in zip file";
inline constexpr const char* kVqZipWrongPasswordText = "The password is wrong";
inline constexpr const char* kVqZipInfoFailedText = "failed to retrieve info for file";
inline constexpr const char* kVqZipChecksumFailedText = "crc check failed for file";
inline constexpr const char* kZKOSArchiveWriteFailedText = "Failed to write file (check your free space)";

namespace ZKOSArchiveErrors {

inline tov::Error make(const std::string& domain, int64_t code, std::string text)
{
    return tov::Error::make(domain, code, std::move(text));
}

inline tov::Error zip(int64_t code, std::string text)
{
    return make(kVqZipArchiveErrorDomain, code, std::move(text));
}

// -2: an entry that cannot be opened because the password (or its absence) is wrong.
inline tov::Error zipWrongPassword()
{
    return zip(-2, kVqZipWrongPasswordText);
}

// -8, the text naming the bound ("it would write more than 16 GB").
inline tov::Error limitsExceeded(const std::string& domain, const std::string& reason)
{
    return make(domain, kZKOSArchiveErrorLimitsExceeded, kZKOSArchiveLimitsExceededText + reason);
}

inline tov::Error cancelled(const std::string& domain)
{
    return make(domain, kZKOSArchiveErrorCancelled, kZKOSArchiveCancelledText);
}

// -9 "missing volume "NAME"", NAME being the volume's file name.
inline tov::Error missingVolume(const std::string& domain, const std::string& volumeName)
{
    return make(domain, kZKOSArchiveErrorMissingVolume, "missing volume \"" + volumeName + "\"");
}

}
