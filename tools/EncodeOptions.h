#pragma once

// The encoder options the compress and edit tools share: --bitrate BPS,
// --codec h264|hevc, --fps N and --audio-off, read strictly (ToolOption).

#include <cstdint>
#include <functional>
#include <string>

struct EncodeOptions {
    int64_t bitRate { 0 };
    bool hevc { false };
    int fps { 0 };
    bool audioOff { false };

    enum class Taken {
        No,
        Yes,
        Failed,
    };
    // Takes arg, and its value through value(), when it is one of these options;
    // Failed with the reason in problem when its value is missing or wrong.
    Taken take(const std::string& arg, const std::function<const char*()>& value, std::string& problem);
};
