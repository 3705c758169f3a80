#pragma once

// How an error names what a path is when it is not the regular file it should be:
// "a folder", "a pipe", "a socket", "a device", else "not a regular file".

#include <sys/types.h>

namespace tov {

const char* describeFileKind(mode_t mode);

} // namespace tov
