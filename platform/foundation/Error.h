#pragma once

// An error object as the platform hands them around: a domain, a numeric code and
// a user-info dictionary. Plain value; copy freely between threads.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tov {

// Well-known user-info keys.
inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kLocalizedFailureReasonKey = "NSLocalizedFailureReason";
inline constexpr const char* kFilePathErrorKey = "NSFilePath";

struct Error {
    std::string domain;
    int64_t code { 0 };
    std::map<std::string, std::string> userInfo;
    // The error that caused this one, if any (kept for diagnostics).
    std::shared_ptr<const Error> underlying;

    static Error make(std::string domain, int64_t code, std::string description = {});
    // POSIX errno as an error of the "NSPOSIXErrorDomain" domain, naming the path.
    static Error fromErrno(int err, const std::string& path = {});

    std::string localizedDescription() const;
    // "domain code: description" for logs and test failure messages.
    std::string toString() const;

    bool operator==(const Error& other) const { return domain == other.domain && code == other.code; }
};

inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";

} // namespace tov
