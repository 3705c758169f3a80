#pragma once

// Disk space of the file system that holds the app's home folder: total and free
// bytes, the free space as a 1000-based text ("150.00 MB"), the used fraction, and
// whether an output of a given size still fits. Stateless; the compress and result
// screens and the help page's free-space bar call it on the main thread.

#include <cstdint>
#include <string>

class ZKMemoryEorsUtil {
public:
    // 0 when the file system's attributes cannot be read. The free bytes are
    // ZKFileManagerPaths::freeDiskSpaceInBytes (the device setting free_disk_bytes when
    // set), so every screen shows the same figure.
    static uint64_t totalDiskSpaceInBytes();
    static uint64_t freeDiskSpaceInBytes();
    // Divides by 1000 while the value is above 1000 (only when the count is above 1000
    // to begin with): "%0.2f %@" with the unit ("bytes", "KB" ... "YB"), or "%3.0f"
    // without it.
    static std::string humanReadableStringFromBytesWithNeedSuffix(uint64_t bytes, bool needSuffix);
    // The free space with its unit, to be set into a sentence (embeddableInSentence).
    static std::string freeDiskSpaceInString();
    // (total - free) / total, 0 when the total is unknown.
    static float usedSpaceRatioInFloat();
    // True when bytes is 0 or the free bytes are at least bytes.
    static bool hasEnoughSpaceForConvert(uint64_t bytes);
};
