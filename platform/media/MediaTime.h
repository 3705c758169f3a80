#pragma once

// A rational media time: value / timescale seconds, plus the special values
// invalid, indefinite and positive or negative infinity, as the platform's media
// time does. A plain value, safe to copy between threads. Arithmetic is exact
// while the result fits (the common timescale is the least common multiple) and
// rounds to the larger timescale otherwise.

#include <cstdint>
#include <string>

namespace tov {

enum class MediaTimeRounding {
    HalfAwayFromZero,
    TowardZero,
    AwayFromZero,
    TowardPositiveInfinity,
    TowardNegativeInfinity,
};

struct MediaTime {
    enum Flags : uint32_t {
        kValid = 1,
        kHasBeenRounded = 2,
        kPositiveInfinity = 4,
        kNegativeInfinity = 8,
        kIndefinite = 16,
    };

    int64_t value { 0 };
    int32_t timescale { 0 };
    uint32_t flags { 0 };
    int64_t epoch { 0 };

    // A zero timescale gives an invalid time.
    static MediaTime make(int64_t value, int32_t timescale);
    // value = seconds × timescale rounded half away from zero; NaN is invalid and
    // ±infinity the matching infinite time.
    static MediaTime makeWithSeconds(double seconds, int32_t preferredTimescale);
    static MediaTime zero() { return make(0, 1); }
    static MediaTime invalid() { return {}; }
    static MediaTime indefinite() { return { 0, 0, kValid | kIndefinite, 0 }; }
    static MediaTime positiveInfinity() { return { 0, 0, kValid | kPositiveInfinity, 0 }; }
    static MediaTime negativeInfinity() { return { 0, 0, kValid | kNegativeInfinity, 0 }; }

    bool isValid() const { return flags & kValid; }
    bool isIndefinite() const { return isValid() && (flags & kIndefinite); }
    bool isPositiveInfinity() const { return isValid() && (flags & kPositiveInfinity); }
    bool isNegativeInfinity() const { return isValid() && (flags & kNegativeInfinity); }
    // Valid and neither infinite nor indefinite.
    bool isNumeric() const { return (flags & (kValid | kIndefinite | kPositiveInfinity | kNegativeInfinity)) == kValid; }
    bool hasBeenRounded() const { return flags & kHasBeenRounded; }

    // NaN for invalid and indefinite times, ±infinity for the infinite ones.
    double seconds() const;
    MediaTime convertScale(int32_t newTimescale, MediaTimeRounding rounding = MediaTimeRounding::HalfAwayFromZero) const;

    // -1, 0 or 1. Invalid times equal each other and are greater than everything;
    // then come indefinite, positive infinity, the numeric times, negative infinity.
    static int compare(const MediaTime& a, const MediaTime& b);
    static MediaTime add(const MediaTime& a, const MediaTime& b);
    static MediaTime subtract(const MediaTime& a, const MediaTime& b);
    MediaTime multiply(int32_t multiplier) const;
    MediaTime multiplyByFloat64(double multiplier) const;
    MediaTime absolute() const;
    static MediaTime minimum(const MediaTime& a, const MediaTime& b) { return compare(a, b) <= 0 ? a : b; }
    static MediaTime maximum(const MediaTime& a, const MediaTime& b) { return compare(a, b) >= 0 ? a : b; }

    // "value/timescale = seconds", or "INVALID", "INDEFINITE", "+INFINITY", "-INFINITY".
    std::string toString() const;

    friend MediaTime operator+(const MediaTime& a, const MediaTime& b) { return add(a, b); }
    friend MediaTime operator-(const MediaTime& a, const MediaTime& b) { return subtract(a, b); }
    friend bool operator==(const MediaTime& a, const MediaTime& b) { return compare(a, b) == 0; }
    friend bool operator!=(const MediaTime& a, const MediaTime& b) { return compare(a, b) != 0; }
    friend bool operator<(const MediaTime& a, const MediaTime& b) { return compare(a, b) < 0; }
    friend bool operator<=(const MediaTime& a, const MediaTime& b) { return compare(a, b) <= 0; }
    friend bool operator>(const MediaTime& a, const MediaTime& b) { return compare(a, b) > 0; }
    friend bool operator>=(const MediaTime& a, const MediaTime& b) { return compare(a, b) >= 0; }
};

} // namespace tov
