#pragma once

// Private to platform/media. Copies a file's audio and video packets into a new
// container without decoding them (a pass-through export): the streams stay
// bit-exact, only the container changes. A time range is cut at packets: video
// starts at the key frame at or before the range's start. The output is created
// exclusively and removed after a failure or a stop. Runs on the caller's thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/TimeRange.h"

#include <functional>
#include <stop_token>
#include <string>

namespace tov::ff {

struct RemuxRequest {
    std::string sourcePath;
    std::string outputPath;
    std::string fileType;
    TimeRange timeRange { TimeRange::everything() };
    bool optimizeForNetworkUse { false };
};

// progress gets 0..1 as packets are copied. A stop request ends with a
// kMediaErrorOperationCancelled error and no output file.
ErrorOr<void> remux(const RemuxRequest& request, std::stop_token stop, const std::function<void(double)>& progress);

// True when every audio and video stream of the file can go into the container
// without re-encoding.
bool canRemuxInto(const std::string& sourcePath, const std::string& fileType);

} // namespace tov::ff
