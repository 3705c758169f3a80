#pragma once

// An animation of one layer key path on a media timeline (a player item's time, or
// the time of an exported frame) rather than the main loop's clock: keyframes
// (values at key times, linear between them) or a basic animation from the model
// value (or a given value) to a value. Key paths: "opacity", "transform.rotation.y"
// (radians about the layer's vertical axis, drawn with the superlayer's sublayer
// transform, so a perspective entry gives depth) and "transform.scale" (uniform).
//
// It acts from beginTime for duration seconds (twice that when it autoreverses);
// outside that span the layer shows its model value. An animation that is removed
// on completion leaves its layer the first time the layer is read at or after its
// end, so seeking back does not play it again; one that is not stays attached.
// Set it up, then add it to a layer; it is not changed afterwards, so copies of a
// layer tree may read it on any thread.

#include "platform/graphics/AffineTransform.h"
#include "platform/ui/Transform3D.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

inline constexpr const char* kMediaAnimationKeyPathOpacity = "opacity";
inline constexpr const char* kMediaAnimationKeyPathRotationY = "transform.rotation.y";
inline constexpr const char* kMediaAnimationKeyPathScale = "transform.scale";

enum class MediaTimingFunction {
    Linear,
    EaseInEaseOut,
};

class MediaAnimation {
public:
    // Values at key times (fractions of the duration, rising from 0 to 1). With no
    // key times the values are spread evenly.
    static std::shared_ptr<MediaAnimation> keyframe(std::string keyPath, std::vector<double> values, std::vector<double> keyTimes = {});
    // From fromValue (the model value when none) to toValue.
    static std::shared_ptr<MediaAnimation> basic(std::string keyPath, double toValue, std::optional<double> fromValue = std::nullopt);

    const std::string& keyPath() const { return m_keyPath; }
    bool isKeyframe() const { return m_keyframe; }
    const std::vector<double>& values() const { return m_values; }
    const std::vector<double>& keyTimes() const { return m_keyTimes; }

    double beginTime { 0 };
    double duration { 0 };
    bool autoreverses { false };
    MediaTimingFunction timingFunction { MediaTimingFunction::Linear };
    bool removedOnCompletion { true };

    // A key path's value at a media time under a layer's animations (the last one
    // acting wins); the model value outside them (scale 1, turn 0).
    static double valueOf(const std::vector<std::shared_ptr<MediaAnimation>>& animations, const std::string& keyPath, double time, double modelOpacity);
    // "transform.scale" and "transform.rotation.y" (about the anchor point), then the
    // layer's model transform.
    static Transform3D transformOf(const std::vector<std::shared_ptr<MediaAnimation>>& animations, double time, const AffineTransform& model);

    // Where the animation stops acting: begin + duration, doubled when it autoreverses.
    double activeEnd() const;
    // The value at media time t, or none outside the active span (the model shows).
    std::optional<double> valueAt(double time, double modelValue) const;

private:
    MediaAnimation(std::string keyPath, bool keyframe, std::vector<double> values, std::vector<double> keyTimes);
    double keyframeValue(double progress) const;

    std::string m_keyPath;
    bool m_keyframe;
    // Keyframes: the values and their times; basic: { to } or { from, to }.
    std::vector<double> m_values;
    std::vector<double> m_keyTimes;
};

} // namespace tov
