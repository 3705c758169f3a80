/*
 * Keeps a stack of open animation blocks and turns property changes reported through recordChange
 * into animations of the innermost block. The block's group is shared by the stop callbacks of its
 * animations, which count down and post the completion to the main loop. A group completes once
 * its block has returned and its count is zero, whichever comes last. The stack has no lock, so it
 * belongs to the main thread.
 */
#include "platform/ui/ViewAnimation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Layer.h"

#include <memory>
#include <vector>

namespace tov {

namespace {

struct Group {
    int pending { 0 };
    bool allFinished { true };
    // Set when the block has returned; until then a count of zero may only mean that the next
    // change is not recorded yet.
    bool closed { false };
    ViewAnimation::Completion completion;
    bool completed { false };

    void completeIfDone(const std::shared_ptr<Group>& self)
    {
        if (!closed || pending > 0 || completed)
            return;
        completed = true;
        if (!completion)
            return;
        // The completion runs on its own turn of the loop, never inside the setter
        // or the timer that ended the last animation.
        RunLoop::main().post([self] { self->completion(self->allFinished); });
    }
};

struct Context {
    double duration { 0 };
    double delay { 0 };
    TimingCurve curve { TimingCurve::easeInOut() };
    std::shared_ptr<Group> group; // null: animation turned off
};

std::vector<Context>& stack()
{
    static std::vector<Context> contexts;
    return contexts;
}

void run(double duration, double delay, TimingCurve curve, const std::function<void()>& animations,
    ViewAnimation::Completion completion)
{
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    stack().push_back({ duration, delay, curve, group });
    if (animations)
        animations();
    stack().pop_back();
    group->closed = true;
    group->completeIfDone(group);
}

}

void ViewAnimation::animate(double duration, const std::function<void()>& animations, Completion completion)
{
    run(duration, 0, TimingCurve::easeInOut(), animations, std::move(completion));
}

void ViewAnimation::animate(double duration, double delay, TimingCurve curve, const std::function<void()>& animations,
    Completion completion)
{
    run(duration, delay, curve, animations, std::move(completion));
}

void ViewAnimation::animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
    const std::function<void()>& animations, Completion completion)
{
    run(duration, delay, TimingCurve::spring(dampingRatio, initialVelocity), animations, std::move(completion));
}

void ViewAnimation::performWithoutAnimation(const std::function<void()>& changes)
{
    // An empty context has a null group, so changes are not animated until it is popped, yet a
    // nested animate pushes its own group and animates again.
    stack().push_back({});
    if (changes)
        changes();
    stack().pop_back();
}

bool ViewAnimation::isInsideAnimationBlock()
{
    return !stack().empty() && stack().back().group != nullptr;
}

void ViewAnimation::recordChange(Layer& layer, AnimatableProperty property, const AnimatableValue& from,
    const AnimatableValue& to)
{
    if (!isInsideAnimationBlock())
        return;
    const Context& context = stack().back();
    // A duration of 0 with a delay of 0.2 still makes an animation; with both at 0 the change is
    // not counted and cannot hold up the completion.
    if (context.duration <= 0 && context.delay <= 0)
        return;
    auto animation = PropertyAnimation::create(property, from, to, RunLoop::main().now() + context.delay,
        context.duration, context.curve);
    std::shared_ptr<Group> group = context.group;
    // Counted before the layer gets the animation, so that a stop during addAnimation cannot take
    // the count below zero.
    ++group->pending;
    animation->onStop = [group](bool finished) {
        --group->pending;
        group->allFinished = group->allFinished && finished;
        group->completeIfDone(group);
    };
    layer.addAnimation(animation);
}

} // namespace tov
