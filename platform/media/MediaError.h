#pragma once

// The media layer's error domain and codes. Codes follow the platform media
// framework's numbering so callers can compare against the values they know;
// the FFmpeg error behind a failure travels in the user info under
// kFFmpegErrorCodeKey and kFFmpegErrorTextKey.

#include "platform/foundation/Error.h"

#include <cstdint>
#include <string>

namespace tov {

inline constexpr const char* kMediaErrorDomain = "TovMediaErrorDomain";
inline constexpr const char* kFFmpegErrorCodeKey = "TovFFmpegErrorCode";
inline constexpr const char* kFFmpegErrorTextKey = "TovFFmpegErrorText";

enum MediaErrorCode : int64_t {
    // Anything without a better code, including internal FFmpeg failures.
    kMediaErrorUnknown = -11800,
    kMediaErrorOutOfMemory = -11801,
    // The disk is full or a write to the output failed.
    kMediaErrorDiskFull = -11807,
    // An operation the object's state does not allow (a second startReading, an
    // append after markAsFinished, a non-increasing presentation time...).
    kMediaErrorOperationNotAllowed = -11862,
    // An export could not run (used by export sessions; the layer itself does not raise it).
    kMediaErrorExportFailed = -11820,
    // A packet could not be decoded, or the file ends before its own index says it does.
    kMediaErrorDecodeFailed = -11821,
    kMediaErrorFileAlreadyExists = -11823,
    kMediaErrorFileFormatNotRecognized = -11828,
    kMediaErrorFileFailedToParse = -11829,
    kMediaErrorDecoderNotFound = -11833,
    kMediaErrorEncoderNotFound = -11834,
    // An encoder refused its settings, or the settings are contradictory.
    kMediaErrorUnsupportedOutputSettings = -11861,
    kMediaErrorInvalidVideoComposition = -11841,
    kMediaErrorNoSuchFile = -11838,
    // A read or write was cancelled; reported only by operations that ask for it.
    kMediaErrorOperationCancelled = -11875,
};

Error makeMediaError(MediaErrorCode code, std::string description, std::string path = {});

} // namespace tov
