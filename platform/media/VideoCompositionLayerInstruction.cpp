#include "platform/media/VideoCompositionLayerInstruction.h"

#include <algorithm>

namespace tov {

namespace {

template <typename T>
void setAt(std::vector<std::pair<MediaTime, T>>& list, const T& value, MediaTime time)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first >= time; });
    if (it != list.end() && it->first == time)
        it->second = value;
    else
        list.insert(it, { time, value });
}

template <typename T>
T valueAt(const std::vector<std::pair<MediaTime, T>>& list, MediaTime time, T fallback)
{
    T value = fallback;
    for (const auto& [at, v] : list) {
        if (at > time)
            break;
        value = v;
    }
    return value;
}

} // namespace

void VideoCompositionLayerInstruction::setTransformAtTime(const AffineTransform& transform, MediaTime time) { setAt(transforms, transform, time); }

void VideoCompositionLayerInstruction::setOpacityAtTime(float opacity, MediaTime time) { setAt(opacities, opacity, time); }

AffineTransform VideoCompositionLayerInstruction::transformAtTime(MediaTime time) const
{
    return valueAt(transforms, time, AffineTransform::identity());
}

float VideoCompositionLayerInstruction::opacityAtTime(MediaTime time) const { return valueAt(opacities, time, 1.0f); }

} // namespace tov
