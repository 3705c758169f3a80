/*
 * Matches one command-line argument against the shared encoder options and stores its value only
 * once that has passed its check.
 */
#include "tools/EncodeOptions.h"

#include "platform/foundation/DisplayText.h"
#include "platform/foundation/StrictNumber.h"
#include "tools/ToolOption.h"

using namespace tov;

namespace {

// The compress driver takes the bit rate as a 32-bit integer.
constexpr int64_t kMaxBitRate = 2147483647;
// The fastest recordings phones make.
constexpr int64_t kMaxFrameRate = 240;

} // namespace

EncodeOptions::Taken EncodeOptions::take(const std::string& arg, const std::function<const char*()>& value, std::string& problem)
{
    if (arg == "--audio-off") {
        audioOff = true;
        return Taken::Yes;
    }
    // Decided before value() is called, so an argument that belongs to the tool itself never has
    // its value fetched here.
    if (arg != "--bitrate" && arg != "--codec" && arg != "--fps")
        return Taken::No;
    const char* v = value();
    // problem stays untouched here; a message for a missing value must come from value() or the
    // caller.
    if (!v)
        return Taken::Failed;
    if (arg == "--bitrate")
        return ToolOption::take(StrictNumber::parseInteger(v, 1, kMaxBitRate), "--bitrate (bits per second)", bitRate, problem) ? Taken::Yes : Taken::Failed;
    if (arg == "--fps") {
        int64_t parsed = 0;
        if (!ToolOption::take(StrictNumber::parseInteger(v, 1, kMaxFrameRate), "--fps", parsed, problem))
            return Taken::Failed;
        // Cannot truncate: the parse capped the number at 240.
        fps = int(parsed);
        return Taken::Yes;
    }
    std::string codec = v;
    if (codec != "h264" && codec != "hevc") {
        problem = "--codec is h264 or hevc, not " + DisplayText::quoted(codec);
        return Taken::Failed;
    }
    // Assigned either way, so in "--codec hevc --codec h264" the last one wins.
    hevc = codec == "hevc";
    return Taken::Yes;
}
