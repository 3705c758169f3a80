#pragma once

// A value that changes over media time: set at a time (it holds from there) or
// ramped linearly over a range (the end value then holds until the next
// setting). Before the first setting there is no value and the owner uses its
// own default. Used by layer instructions (opacity, transform, crop) and audio
// mix parameters (volume). Plain value.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/MediaTime.h"
#include "platform/media/TimeRange.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tov {

inline float interpolate(float a, float b, double f) { return float(a + (b - a) * f); }
inline double interpolate(double a, double b, double f) { return a + (b - a) * f; }
inline Rect interpolate(const Rect& a, const Rect& b, double f)
{
    return { interpolate(a.origin.x, b.origin.x, f), interpolate(a.origin.y, b.origin.y, f), interpolate(a.size.width, b.size.width, f),
        interpolate(a.size.height, b.size.height, f) };
}
// Entry by entry, as the platform ramps transforms (a half turn passes through zero scale).
inline AffineTransform interpolate(const AffineTransform& a, const AffineTransform& b, double f)
{
    return { interpolate(a.a, b.a, f), interpolate(a.b, b.b, f), interpolate(a.c, b.c, f), interpolate(a.d, b.d, f), interpolate(a.tx, b.tx, f),
        interpolate(a.ty, b.ty, f) };
}

template <typename T>
class MediaRamp {
public:
    struct Setting {
        // A point setting has a zero duration.
        TimeRange range;
        T start;
        T end;
    };

    // Replaces a setting that starts at the same time.
    void setAtTime(const T& value, MediaTime time) { insert({ TimeRange::make(time, MediaTime::zero()), value, value }); }
    void rampOverTimeRange(const T& start, const T& end, TimeRange range) { insert({ range, start, end }); }

    std::optional<T> valueAtTime(MediaTime time) const
    {
        const Setting* latest = nullptr;
        for (const auto& setting : m_settings) {
            if (setting.range.start > time)
                break;
            latest = &setting;
        }
        if (!latest)
            return std::nullopt;
        MediaTime into = time - latest->range.start;
        if (latest->range.duration <= MediaTime::zero() || into >= latest->range.duration)
            return latest->end;
        return interpolate(latest->start, latest->end, into.seconds() / latest->range.duration.seconds());
    }

    bool empty() const { return m_settings.empty(); }
    const std::vector<Setting>& settings() const { return m_settings; }

private:
    void insert(Setting setting)
    {
        auto it = std::find_if(m_settings.begin(), m_settings.end(), [&](const Setting& s) { return s.range.start >= setting.range.start; });
        if (it != m_settings.end() && it->range.start == setting.range.start)
            *it = setting;
        else
            m_settings.insert(it, setting);
    }

    // Sorted by start time.
    std::vector<Setting> m_settings;
};

} // namespace tov
