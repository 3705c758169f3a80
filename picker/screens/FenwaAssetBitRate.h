#pragma once

// The average bit rate of a photo-library item, as the grid's cells show it and its
// bit-rate filter tests it: the item's byte count times 8, as a single-precision
// number, over its duration in seconds. Pure functions; any thread.
//
// Decision: an item without a positive, finite duration has no bit rate to show and
// no value is ever turned into an integer from an infinity or a NaN; the filter keeps
// such an item when it has bytes, as the division by zero always did.

#include <cstdint>
#include <optional>
#include <string>

class FenwaAssetBitRate {
public:
    // Cells show the rate in orange above this.
    static constexpr double kHighBitRate = 3'500'000;

    // The filter menu's rows: 0 All, 1 above 2 Mbit/s, 2 above 3 Mbit/s, 3 above 5 Mbit/s.
    static constexpr int64_t kFilterAll = 0;
    static constexpr int64_t kFilterTypeCount = 4;

    // Bits per second; nothing for fewer than 1 byte or a duration that is not positive.
    static std::optional<double> bitRate(int64_t bytes, double durationSeconds);
    static bool isHighBitRate(double bitsPerSecond) { return bitsPerSecond > kHighBitRate; }
    // The rate truncated to whole bits per second, in decimal units ("4.0Mbps").
    static std::string bitRateText(double bitsPerSecond);

    // The threshold of a filter row; nothing for All and for unknown rows.
    static std::optional<double> thresholdForFilterType(int64_t filterType);
    // Whether the filter keeps an item: every item under All; otherwise an item with
    // bytes whose rate is strictly above the threshold, or whose duration gives no rate.
    static bool passesFilter(int64_t bytes, double durationSeconds, int64_t filterType);
};
