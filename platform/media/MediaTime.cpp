/*
 * Does rational arithmetic on times held as a value over a timescale, with invalid, indefinite and
 * infinite times handled before any numeric work. Products are formed in 128 bits and then
 * narrowed; a result beyond the int64 range becomes an infinity instead of wrapping. Precision
 * lost on the way is recorded in kHasBeenRounded, which later arithmetic passes on. Addition and
 * subtraction share addSigned, which falls back on convertScale when no exact common timescale
 * fits.
 */
#include "platform/media/MediaTime.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

namespace tov {

namespace {

using Int128 = __int128;

// Divides with the requested rounding; the divisor is positive.
Int128 divideRounded(Int128 numerator, Int128 divisor, MediaTimeRounding rounding, bool& inexact)
{
    Int128 quotient = numerator / divisor;
    // C++ division truncates and the remainder takes the numerator's sign: -7 / 2 gives -3 and -1.
    // Each mode below therefore only decides whether to step one further from zero;
    // HalfAwayFromZero turns this case into -4, TowardPositiveInfinity keeps -3.
    Int128 remainder = numerator % divisor;
    inexact = remainder != 0;
    if (!inexact)
        return quotient;
    bool negative = numerator < 0;
    switch (rounding) {
    case MediaTimeRounding::TowardZero:
        return quotient;
    case MediaTimeRounding::AwayFromZero:
        return negative ? quotient - 1 : quotient + 1;
    case MediaTimeRounding::TowardPositiveInfinity:
        return negative ? quotient : quotient + 1;
    case MediaTimeRounding::TowardNegativeInfinity:
        return negative ? quotient - 1 : quotient;
    case MediaTimeRounding::HalfAwayFromZero: {
        Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
        if (twice >= divisor)
            return negative ? quotient - 1 : quotient + 1;
        return quotient;
    }
    }
    return quotient;
}

bool fitsInt64(Int128 v)
{
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

// Rank of the non-numeric kinds for compare(): higher compares greater.
int rank(const MediaTime& t)
{
    if (!t.isValid())
        return 4;
    if (t.isIndefinite())
        return 3;
    if (t.isPositiveInfinity())
        return 2;
    if (t.isNegativeInfinity())
        return 0;
    // All numeric times share this rank, which compare() tests for before it looks at values.
    return 1;
}

// Computes a + sign * b, with sign being 1 or -1. Invalid wins over indefinite, and indefinite
// over the infinities. Numeric results get epoch 0, whatever the operands had.
MediaTime addSigned(const MediaTime& a, const MediaTime& b, int sign)
{
    if (!a.isValid() || !b.isValid())
        return MediaTime::invalid();
    if (a.isIndefinite() || b.isIndefinite())
        return MediaTime::indefinite();
    bool aPos = a.isPositiveInfinity(), aNeg = a.isNegativeInfinity();
    // Subtracting an infinity acts as adding the opposite one, so b's two cases swap when sign is
    // negative. Opposite infinities then have no defined sum and give invalid.
    bool bPos = sign > 0 ? b.isPositiveInfinity() : b.isNegativeInfinity();
    bool bNeg = sign > 0 ? b.isNegativeInfinity() : b.isPositiveInfinity();
    if ((aPos && bNeg) || (aNeg && bPos))
        return MediaTime::invalid();
    if (aPos || bPos)
        return MediaTime::positiveInfinity();
    if (aNeg || bNeg)
        return MediaTime::negativeInfinity();

    // The least common multiple keeps the sum exact: 1/24 + 1/30 becomes 5/120 + 4/120 = 9/120. It
    // is computed in 64 bits because two int32 timescales can have a multiple beyond int32.
    Int128 lcm = std::lcm<int64_t, int64_t>(a.timescale, b.timescale);
    uint32_t rounded = (a.flags | b.flags) & MediaTime::kHasBeenRounded;
    if (lcm <= std::numeric_limits<int32_t>::max()) {
        Int128 sum = Int128(a.value) * (lcm / a.timescale) + sign * Int128(b.value) * (lcm / b.timescale);
        if (fitsInt64(sum))
            return { int64_t(sum), int32_t(lcm), MediaTime::kValid | rounded, 0 };
    }
    // Reached when the common timescale exceeds int32 or the exact sum exceeds int64. The finer of
    // the two scales is used, and the result is marked rounded whether or not a conversion lost
    // anything.
    int32_t scale = std::max(a.timescale, b.timescale);
    MediaTime x = a.convertScale(scale), y = b.convertScale(scale);
    Int128 sum = Int128(x.value) + sign * Int128(y.value);
    if (!fitsInt64(sum))
        return sum > 0 ? MediaTime::positiveInfinity() : MediaTime::negativeInfinity();
    return { int64_t(sum), scale, MediaTime::kValid | MediaTime::kHasBeenRounded, 0 };
}

} // namespace

MediaTime MediaTime::make(int64_t value, int32_t timescale)
{
    // Rejecting these here keeps times built through make fit for divideRounded and compare(),
    // which both rely on a positive timescale.
    if (timescale <= 0)
        return invalid();
    return { value, timescale, kValid, 0 };
}

MediaTime MediaTime::makeWithSeconds(double seconds, int32_t preferredTimescale)
{
    // NaN has to be caught first, since it would pass both range checks below and reach the
    // integer cast.
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return invalid();
    if (std::isinf(seconds))
        return seconds > 0 ? positiveInfinity() : negativeInfinity();
    long double scaled = (long double)seconds * preferredTimescale;
    if (scaled > (long double)std::numeric_limits<int64_t>::max())
        return positiveInfinity();
    if (scaled < (long double)std::numeric_limits<int64_t>::min())
        return negativeInfinity();
    long double rounded = std::round(scaled);
    MediaTime t = make(int64_t(rounded), preferredTimescale);
    // Flags only a real change: 0.5 s at 600 is exactly 300, while 0.3333 s gives 199.98, stored
    // as 200 and flagged.
    if (rounded != scaled)
        t.flags |= kHasBeenRounded;
    return t;
}

double MediaTime::seconds() const
{
    if (!isValid() || isIndefinite())
        return std::numeric_limits<double>::quiet_NaN();
    if (isPositiveInfinity())
        return std::numeric_limits<double>::infinity();
    if (isNegativeInfinity())
        return -std::numeric_limits<double>::infinity();
    return double(value) / double(timescale);
}

MediaTime MediaTime::convertScale(int32_t newTimescale, MediaTimeRounding rounding) const
{
    if (!isNumeric() || newTimescale <= 0)
        return newTimescale <= 0 ? invalid() : *this;
    if (newTimescale == timescale)
        return *this;
    bool inexact = false;
    // For example, 1001/30000 at timescale 600 is 20.02, so it becomes 20/600 under half-away
    // rounding and is flagged inexact. The wide product matters because an int64 value times an
    // int32 scale can need more than 64 bits.
    Int128 v = divideRounded(Int128(value) * newTimescale, timescale, rounding, inexact);
    if (!fitsInt64(v))
        return v > 0 ? positiveInfinity() : negativeInfinity();
    MediaTime t = make(int64_t(v), newTimescale);
    t.flags |= (flags & kHasBeenRounded) | (inexact ? uint32_t(kHasBeenRounded) : 0u);
    return t;
}

int MediaTime::compare(const MediaTime& a, const MediaTime& b)
{
    int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    // Two times of the same non-numeric kind compare equal, even two invalid ones, unlike NaN.
    if (ra != 1)
        return 0;
    // Cross-multiplying avoids rounding: 1/3 against 333/1000 compares 1000 with 999, and 1/2
    // equals 300/600. Both timescales must be positive, or the order would flip. Epochs play no
    // part.
    Int128 left = Int128(a.value) * b.timescale;
    Int128 right = Int128(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

MediaTime MediaTime::add(const MediaTime& a, const MediaTime& b) { return addSigned(a, b, 1); }

MediaTime MediaTime::subtract(const MediaTime& a, const MediaTime& b) { return addSigned(a, b, -1); }

MediaTime MediaTime::multiply(int32_t multiplier) const
{
    if (!isNumeric()) {
        if (isPositiveInfinity() || isNegativeInfinity()) {
            if (multiplier == 0)
                return invalid();
            // The sign rule in one test: positive infinity times -2 is negative, negative infinity
            // times -2 is positive. Zero was ruled out above.
            return (isPositiveInfinity() == (multiplier > 0)) ? positiveInfinity() : negativeInfinity();
        }
        return *this;
    }
    Int128 v = Int128(value) * multiplier;
    if (!fitsInt64(v))
        return v > 0 ? positiveInfinity() : negativeInfinity();
    return { int64_t(v), timescale, flags, epoch };
}

MediaTime MediaTime::multiplyByFloat64(double multiplier) const
{
    if (!isNumeric())
        return *this;
    // Goes through double and rounds back to this timescale: 100/600 times 0.333 is 33.3, stored
    // as 33/600 and flagged.
    MediaTime t = makeWithSeconds(seconds() * multiplier, timescale);
    // makeWithSeconds only knows of its own rounding, so the earlier mark is added back.
    t.flags |= flags & kHasBeenRounded;
    return t;
}

MediaTime MediaTime::absolute() const
{
    if (isNegativeInfinity())
        return positiveInfinity();
    if (!isNumeric() || value >= 0)
        return *this;
    return { -value, timescale, flags, epoch };
}

std::string MediaTime::toString() const
{
    if (!isValid())
        return "INVALID";
    if (isIndefinite())
        return "INDEFINITE";
    if (isPositiveInfinity())
        return "+INFINITY";
    if (isNegativeInfinity())
        return "-INFINITY";
    char buffer[96];
    // A time of 300/600 prints as "300/600 = 0.500000"; the fraction is kept unreduced so the
    // timescale stays visible.
    std::snprintf(buffer, sizeof buffer, "%lld/%d = %.6f", (long long)value, timescale, seconds());
    return buffer;
}

} // namespace tov
