/*
 * Builds random identifiers from one process-wide generator: two 64-bit draws become the halves of
 * a UUID, and the asset and collection forms append a fixed suffix to that text.
 */
#include "platform/photos/internal/Identifiers.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>

namespace tov::photos {

std::string makeUUID()
{
    static std::mutex mutex;
    static std::mt19937_64 generator { std::random_device {}() ^ (static_cast<uint64_t>(std::random_device {}()) << 32) };
    uint64_t high;
    uint64_t low;
    {
        // Both draws change the shared generator's state, so they need the lock; the formatting
        // below works on locals only.
        std::lock_guard lock(mutex);
        high = generator();
        low = generator();
    }
    // Version 4, variant 1.
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    // 32 hex digits, 4 hyphens and the terminating null make exactly 37 bytes.
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
        static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
        static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

std::string makeAssetIdentifier() { return makeUUID() + "/L0/001"; }
std::string makeCollectionIdentifier() { return makeUUID() + "/L0/040"; }

} // namespace tov::photos
