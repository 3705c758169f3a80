#pragma once

// The bounds of one extraction together with the archives nested in it: bytes really
// written, entries read, the destination's free space that must stay untouched, how far
// the output may outgrow the archive, and how deep nested zips are opened. A
// process-wide value read once at the start of each extraction; tests lower it. Any
// thread.

#include <cstdint>

struct ZKOSArchiveExtractionLimits {
    uint64_t maxBytes { 16ull << 30 };
    uint64_t maxEntries { 100000 };
    // Left free on the destination's file system, so an extraction never fills it.
    uint64_t freeSpaceReserve { 256ull << 20 };
    // Past the allowance, the output may not reach this many times the archive's size.
    // Real archives stay far below (text and logs 10:1 or so, media 1:1), while a
    // Deflate bomb reaches 1,032:1 and a bzip2 one much more, so a bound of 1,000 would
    // let a single-level Deflate bomb run almost to its end.
    uint64_t maxExpansionRatio { 200 };
    uint64_t expansionAllowance { 1ull << 30 };
    // Nested zips inside the extracted files are opened down to this level; deeper ones
    // stay as files, so an archive that holds itself ends.
    int maxNestingDepth { 3 };

    static ZKOSArchiveExtractionLimits current();
    static void setCurrent(const ZKOSArchiveExtractionLimits& limits);
    // Back to the defaults above.
    static void reset();
};
