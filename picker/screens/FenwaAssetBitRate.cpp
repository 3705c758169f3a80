/*
 * Turns a byte count and a duration into a bit rate, its text and a filter decision. Both bitRate
 * and passesFilter reject sizes below 1 byte, but an unusable duration means no rate in the first
 * and a kept item in the second.
 */
#include "picker/screens/FenwaAssetBitRate.h"

#include "frame/base/ZKStringFormat.h"

#include <cmath>
#include <limits>

namespace {

bool hasUsableDuration(double durationSeconds)
{
    return std::isfinite(durationSeconds) && durationSeconds > 0;
}

}

std::optional<double> FenwaAssetBitRate::bitRate(int64_t bytes, double durationSeconds)
{
    if (bytes < 1 || !hasUsableDuration(durationSeconds))
        return std::nullopt;
    // Single precision on purpose: the texts and thresholds were tuned on it.
    const float bits = static_cast<float>(bytes) * 8.0f;
    // For example, 1,000,000 bytes over 2 seconds are 8,000,000 bits, which gives 4,000,000 bits
    // per second.
    return static_cast<double>(bits) / durationSeconds;
}

std::string FenwaAssetBitRate::bitRateText(double bitsPerSecond)
{
    if (!std::isfinite(bitsPerSecond) || bitsPerSecond < 0)
        return {};
    // The int64_t maximum becomes 2^63 as a double, which still fits in uint64_t, so the cast
    // below is defined however large the rate.
    const double capped = std::min(bitsPerSecond, static_cast<double>(std::numeric_limits<int64_t>::max()));
    return ZKStringFormat::stringWithBitRate(static_cast<uint64_t>(capped));
}

std::optional<double> FenwaAssetBitRate::thresholdForFilterType(int64_t filterType)
{
    switch (filterType) {
    case 1:
        return 2'000'000;
    case 2:
        return 3'000'000;
    case 3:
        return 5'000'000;
    default:
        return std::nullopt;
    }
}

bool FenwaAssetBitRate::passesFilter(int64_t bytes, double durationSeconds, int64_t filterType)
{
    const auto threshold = thresholdForFilterType(filterType);
    if (!threshold)
        return true;
    if (bytes < 1)
        return false;
    const auto rate = bitRate(bytes, durationSeconds);
    // Bytes were checked above, so a missing rate can only come from the duration. A rate of
    // 4,000,000 passes type 2 but not type 3, and exactly 3,000,000 fails type 2.
    return !rate || *rate > *threshold;
}
