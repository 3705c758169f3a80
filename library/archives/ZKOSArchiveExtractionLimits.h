#pragma once

// The bounds of one extraction together with the archives nested in it: bytes really
// written, entries read, the destination's free space that must stay untouched, and how
// deep nested zips are opened. A process-wide value read once at the start of each
// extraction; tests lower it. Any thread.

#include <cstdint>

struct ZKOSArchiveExtractionLimits {
    uint64_t maxBytes { 16ull << 30 };
    uint64_t maxEntries { 100000 };
    // Left free on the destination's file system, so an extraction never fills it.
    uint64_t freeSpaceReserve { 256ull << 20 };
    // Nested zips inside the extracted files are opened down to this level; deeper ones
    // stay as files, so an archive that holds itself ends.
    int maxNestingDepth { 3 };

    static ZKOSArchiveExtractionLimits current();
    static void setCurrent(const ZKOSArchiveExtractionLimits& limits);
    // Back to the defaults above.
    static void reset();
};
