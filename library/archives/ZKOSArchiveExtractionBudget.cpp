/*
 * Checks each entry and each block of output against the limits before the caller goes on. Bytes
 * are tried as a would-be total, which becomes m_bytesWritten only when no bound objects, and the
 * first bound passed gives the reason.
 */
#include "library/archives/ZKOSArchiveExtractionBudget.h"

#include "frame/base/ZKStringFormat.h"

namespace {

// Groups the digits in threes from the right: for 100000 the comma goes in at i = 3, where 6 - 3 =
// 3 digits remain, giving 100,000.
std::string countText(uint64_t count)
{
    std::string digits = std::to_string(count);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

}

ZKOSArchiveExtractionBudget::ZKOSArchiveExtractionBudget(const ZKOSArchiveExtractionLimits& limits, uint64_t archiveBytes, std::optional<uint64_t> freeBytes)
    : m_limits(limits)
    , m_archiveBytes(archiveBytes)
    , m_freeSpaceBudget(UINT64_MAX)
{
    // Less free space than the reserve gives a budget of 0, not an unsigned wrap to a huge one.
    if (freeBytes)
        m_freeSpaceBudget = *freeBytes > limits.freeSpaceReserve ? *freeBytes - limits.freeSpaceReserve : 0;
}

std::optional<std::string> ZKOSArchiveExtractionBudget::countEntry()
{
    if (++m_entriesRead > m_limits.maxEntries)
        return "the archive holds more than " + countText(m_limits.maxEntries) + " entries";
    return std::nullopt;
}

std::optional<std::string> ZKOSArchiveExtractionBudget::spend(uint64_t bytes)
{
    const uint64_t after = m_bytesWritten + bytes;
    if (after > m_limits.maxBytes)
        return "it would write more than " + ZKStringFormat::stringWithFileSize(m_limits.maxBytes);
    if (after > m_freeSpaceBudget)
        return "it would leave less than " + ZKStringFormat::stringWithFileSize(m_limits.freeSpaceReserve) + " of free space";
    // With the defaults a 10 MiB archive may pass 1 GiB but is stopped at 2,000 MiB, where the
    // whole division gives 200.
    if (m_archiveBytes > 0 && after > m_limits.expansionAllowance && after / m_archiveBytes >= m_limits.maxExpansionRatio)
        return "it expands to more than " + countText(m_limits.maxExpansionRatio) + " times its own size, as only a zip bomb does";
    m_bytesWritten = after;
    return std::nullopt;
}
