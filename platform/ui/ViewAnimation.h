#pragma once

// View animations: changes made inside an animation block become animations of the
// changed layer properties, from their current presentation value to the new model
// value, over a duration with a delay and a curve or a spring. The completion runs
// once on the main loop when every animation of the block has stopped (finished is
// false when one was replaced or removed early; a block that changes nothing
// completes on the next turn of the loop). Main thread only; blocks may nest.

#include "platform/ui/PropertyAnimation.h"
#include "platform/ui/TimingCurve.h"

#include <functional>

namespace tov {

class Layer;

class ViewAnimation {
public:
    using Completion = std::function<void(bool finished)>;

    static void animate(double duration, const std::function<void()>& animations, Completion completion = {});
    static void animate(double duration, double delay, TimingCurve curve, const std::function<void()>& animations,
        Completion completion = {});
    static void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
        const std::function<void()>& animations, Completion completion = {});
    // Runs the block with animation turned off, even inside another animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);

    static bool isInsideAnimationBlock();
    // Called by a layer whose animatable property changes; animates it when an
    // animation block is open. from is the current presentation value.
    static void recordChange(Layer& layer, AnimatableProperty property, const AnimatableValue& from,
        const AnimatableValue& to);
};

} // namespace tov
