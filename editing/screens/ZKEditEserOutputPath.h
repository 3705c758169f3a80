#pragma once

// Where an editing screen writes its result: the Documents folder, under the last path
// component of the source's original file name, made unique with the "(n)" rule. An
// empty name, "." or ".." gives "Video.mp4", so every export has a destination in the
// file library (the exporter's temporary name would be labelled as a library file
// and removed by the next cache cleaning). Worked out anew on each call.

#include <string>

namespace ZKEditEserOutputPath {

inline constexpr const char* kFallbackFileName = "Video.mp4";

std::string outputFileName(const std::string& sourceFileName);
std::string destFilePathForSourceFileName(const std::string& sourceFileName);

}
