#include "frame/base/ZKMemoryEorsUtil.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/statvfs.h>

namespace {

struct DiskSpace {
    uint64_t total { 0 };
    uint64_t free { 0 };
};

DiskSpace homeFileSystemSpace()
{
    struct statvfs info { };
    if (statvfs(tov::Sandbox::current()->appHome().c_str(), &info) != 0)
        return {};
    // The free bytes come from the one place every screen asks, which also honours the
    // device setting of a nearly full disk.
    return { static_cast<uint64_t>(info.f_blocks) * info.f_frsize, ZKFileManagerPaths::freeDiskSpaceInBytes() };
}

}

uint64_t ZKMemoryEorsUtil::totalDiskSpaceInBytes()
{
    return homeFileSystemSpace().total;
}

uint64_t ZKMemoryEorsUtil::freeDiskSpaceInBytes()
{
    // One figure for every screen: the device setting when set, else the home's file system.
    return ZKFileManagerPaths::freeDiskSpaceInBytes();
}

std::string ZKMemoryEorsUtil::humanReadableStringFromBytesWithNeedSuffix(uint64_t bytes, bool needSuffix)
{
    static constexpr std::array<const char*, 9> kUnits { "bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB" };
    // Single precision on purpose: the texts are those of a float count.
    float value = static_cast<float>(bytes);
    size_t divisions = 0;
    if (bytes > 1000) {
        do {
            value /= 1000;
            ++divisions;
        } while (value > 1000 && divisions + 1 < kUnits.size());
    }
    char text[64];
    if (needSuffix)
        std::snprintf(text, sizeof text, "%0.2f %s", static_cast<double>(value), kUnits[divisions]);
    else
        std::snprintf(text, sizeof text, "%3.0f", static_cast<double>(value));
    return text;
}

std::string ZKMemoryEorsUtil::freeDiskSpaceInString()
{
    // Every caller sets it into a sentence ("Free space: 73.10 GB").
    return ZKStringFormat::embeddableInSentence(humanReadableStringFromBytesWithNeedSuffix(freeDiskSpaceInBytes(), true));
}

float ZKMemoryEorsUtil::usedSpaceRatioInFloat()
{
    auto space = homeFileSystemSpace();
    if (space.total == 0)
        return 0;
    double used = static_cast<double>(space.total - std::min(space.free, space.total));
    return static_cast<float>(used / static_cast<double>(space.total));
}

bool ZKMemoryEorsUtil::hasEnoughSpaceForConvert(uint64_t bytes)
{
    return bytes == 0 || freeDiskSpaceInBytes() >= bytes;
}
