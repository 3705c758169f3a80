/*
 * Evaluates animated numbers at a given time. The valueAt method turns the time into eased
 * progress and then into a value; valueOf picks the result for one key path from a list of
 * animations, and transformOf combines scale, rotation and the model transform. Nothing here
 * stores playback state, so the same inputs give the same result.
 */
#include "platform/ui/MediaAnimation.h"

#include "platform/ui/TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace tov {

std::shared_ptr<MediaAnimation> MediaAnimation::keyframe(std::string keyPath, std::vector<double> values, std::vector<double> keyTimes)
{
    // Key times that don't match the values in number are replaced by even spacing: three values
    // get 0, 0.5 and 1, and a single value gets 0.
    if (keyTimes.size() != values.size()) {
        keyTimes.clear();
        for (size_t i = 0; i < values.size(); ++i)
            keyTimes.push_back(values.size() > 1 ? double(i) / double(values.size() - 1) : 0.0);
    }
    return std::shared_ptr<MediaAnimation>(new MediaAnimation(std::move(keyPath), true, std::move(values), std::move(keyTimes)));
}

std::shared_ptr<MediaAnimation> MediaAnimation::basic(std::string keyPath, double toValue, std::optional<double> fromValue)
{
    std::vector<double> values;
    if (fromValue)
        values.push_back(*fromValue);
    values.push_back(toValue);
    return std::shared_ptr<MediaAnimation>(new MediaAnimation(std::move(keyPath), false, std::move(values), {}));
}

MediaAnimation::MediaAnimation(std::string keyPath, bool keyframe, std::vector<double> values, std::vector<double> keyTimes)
    : m_keyPath(std::move(keyPath))
    , m_keyframe(keyframe)
    , m_values(std::move(values))
    , m_keyTimes(std::move(keyTimes))
{
}

// Autoreversing doubles the active time: a begin time of 2 with duration 3 ends at 8.
double MediaAnimation::activeEnd() const { return beginTime + duration * (autoreverses ? 2 : 1); }

double MediaAnimation::keyframeValue(double progress) const
{
    if (m_values.empty())
        return 0;
    if (progress <= m_keyTimes.front())
        return m_values.front();
    // Finds the first key time not yet passed and interpolates up to it. Values 0, 10, 4 at times
    // 0, 0.5, 1 give 7 for progress 0.75.
    for (size_t i = 1; i < m_values.size(); ++i) {
        if (progress <= m_keyTimes[i]) {
            double span = m_keyTimes[i] - m_keyTimes[i - 1];
            double f = span > 0 ? (progress - m_keyTimes[i - 1]) / span : 1;
            return m_values[i - 1] + (m_values[i] - m_values[i - 1]) * f;
        }
    }
    return m_values.back();
}

std::optional<double> MediaAnimation::valueAt(double time, double modelValue) const
{
    // The end is exclusive, so at that moment the model value shows again. The negated test also
    // rejects a NaN duration.
    if (!(duration > 0) || !std::isfinite(beginTime) || !std::isfinite(time) || time < beginTime || time >= activeEnd())
        return std::nullopt;
    double local = time - beginTime;
    // Folds the way back onto the way out before easing: with duration 2, a local time of 3
    // becomes 1.
    if (autoreverses && local > duration)
        local = 2 * duration - local;
    TimingCurve curve = timingFunction == MediaTimingFunction::EaseInEaseOut ? TimingCurve::easeInOut() : TimingCurve::linear();
    double progress = curve.progress(std::clamp(local, 0.0, duration), duration);
    if (m_keyframe)
        return keyframeValue(progress);
    // Without a start value the animation runs from the current model value: from 1 to 0, progress
    // 0.25 gives 0.75.
    double from = m_values.size() > 1 ? m_values.front() : modelValue;
    return from + (m_values.back() - from) * progress;
}

double MediaAnimation::valueOf(const std::vector<std::shared_ptr<MediaAnimation>>& animations, const std::string& keyPath, double time, double modelOpacity)
{
    // The resting value when no animation is active: the given opacity, a scale of 1, and 0 for
    // other key paths.
    double model = keyPath == kMediaAnimationKeyPathOpacity ? modelOpacity : keyPath == kMediaAnimationKeyPathScale ? 1.0
                                                                                                                    : 0.0;
    double value = model;
    // Later active animations replace earlier ones instead of adding to them, and each starts from
    // the model value, not from the previous result.
    for (const auto& animation : animations) {
        if (animation->keyPath() != keyPath)
            continue;
        if (auto v = animation->valueAt(time, model))
            value = *v;
    }
    return value;
}

Transform3D MediaAnimation::transformOf(const std::vector<std::shared_ptr<MediaAnimation>>& animations, double time, const AffineTransform& model)
{
    // The last argument is read only for the opacity key path, so it has no effect in these two
    // calls.
    double scale = valueOf(animations, kMediaAnimationKeyPathScale, time, 1);
    double turn = valueOf(animations, kMediaAnimationKeyPathRotationY, time, 1);
    Transform3D t = Transform3D::makeScale(scale, scale, scale);
    if (turn != 0)
        t = t.concat(Transform3D::makeRotation(turn, 0, 1, 0));
    return t.concat(Transform3D::makeAffine(model));
}

} // namespace tov
