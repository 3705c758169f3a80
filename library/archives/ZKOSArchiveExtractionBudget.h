#pragma once

// What one extraction may still spend against its limits, nested archives included:
// entries read, bytes really written, the destination's free space less the reserve,
// and, past the allowance, the output's size over the archive's. Each call answers the
// bound it would pass, in words for the user, or nothing while the run is within them.

#include "library/archives/ZKOSArchiveExtractionLimits.h"

#include <cstdint>
#include <optional>
#include <string>

class ZKOSArchiveExtractionBudget {
public:
    // archiveBytes 0 leaves the expansion bound out; a file system that cannot say how
    // much is free (freeBytes nothing) is bounded by the others only.
    ZKOSArchiveExtractionBudget(const ZKOSArchiveExtractionLimits& limits, uint64_t archiveBytes, std::optional<uint64_t> freeBytes);

    std::optional<std::string> countEntry();
    // Counts the bytes only when they stay within every bound.
    std::optional<std::string> spend(uint64_t bytes);
    uint64_t bytesWritten() const { return m_bytesWritten; }

private:
    ZKOSArchiveExtractionLimits m_limits;
    uint64_t m_archiveBytes;
    uint64_t m_freeSpaceBudget;
    uint64_t m_bytesWritten { 0 };
    uint64_t m_entriesRead { 0 };
};
