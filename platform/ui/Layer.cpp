/*
 * Holds one render tree node's state and reports its changes to whoever draws. The setters here
 * announce a change through willChange or noteChange before storing the model value, and
 * willChange also offers it to an open animation block. Reads for drawing go through
 * presentationValue, which prefers a running property animation, then media animations, then the
 * model value. A main run loop timer ends a property animation through stopAnimation, the path
 * that replacing and removing share. Process-wide counters tell hosts and the compositor that
 * something moved, is still moving or must be drawn again.
 */
#include "platform/ui/Layer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BackingStore.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tov {

namespace {

uint64_t s_changeCount = 0;
// Equals the number of m_animations entries over all layers: addAnimation raises it, stopAnimation
// and the destructor lower it. Media animations are not counted.
int s_activeAnimations = 0;
// Starts at 1, so no layer gets serial 0.
uint64_t s_nextSerial = 1;
uint64_t s_totalDisplayCount = 0;
uint64_t s_displayGeneration = 0;

}

std::shared_ptr<Layer> Layer::create()
{
    // The constructor is protected, which rules out make_shared. Shared ownership is required,
    // because weak_from_this supplies the superlayer links and the timers' way back to the layer.
    return std::shared_ptr<Layer>(new Layer());
}

Layer::Layer()
    : m_serial(s_nextSerial++)
{
}

Layer::~Layer()
{
    // Animations stop with their layer; their blocks' completions learn it.
    for (auto& [property, running] : m_animations) {
        // The timer's block would find its weak layer link expired and return, so cancelling only
        // spares the run loop a pointless call. The count has to drop here, since stopAnimation is
        // not used on this path.
        RunLoop::main().cancelTimer(running.timer);
        --s_activeAnimations;
        if (running.animation->onStop)
            running.animation->onStop(false);
    }
}

uint64_t Layer::changeCount() { return s_changeCount; }
uint64_t Layer::totalDisplayCount() { return s_totalDisplayCount; }
uint64_t Layer::displayGeneration() { return s_displayGeneration; }

void Layer::setNeedsDisplayEverywhere()
{
    // The generation is part of the fingerprints the compositor compares, so one increment
    // outdates the kept content of all layers without walking the trees.
    ++s_displayGeneration;
    noteChange();
}

void Layer::didDisplay()
{
    // The compositor calls this once drawInContext has returned. The total only grows, and
    // renderFrame subtracts its value before a frame from the one after to count that frame's
    // drawings.
    m_needsDisplay = false;
    ++m_displayCount;
    ++s_totalDisplayCount;
}

int Layer::activeAnimationCount() { return s_activeAnimations; }
void Layer::noteChange() { ++s_changeCount; }

// Must run before the setter stores: it compares with the old model value, and presentationValue
// may fall back to it. Starting from the presentation value lets a change made in mid-animation
// continue from what is on screen instead of jumping. Setting an equal value records no animation
// but still counts as a change.
void Layer::willChange(AnimatableProperty property, const AnimatableValue& newValue)
{
    noteChange();
    if (ViewAnimation::isInsideAnimationBlock() && !(modelValue(property) == newValue))
        ViewAnimation::recordChange(*this, property, presentationValue(property), newValue);
}

void Layer::setBounds(const Rect& bounds)
{
    willChange(AnimatableProperty::Bounds, bounds);
    m_bounds = bounds;
}

void Layer::setPosition(Point position)
{
    willChange(AnimatableProperty::Position, position);
    m_position = position;
}

void Layer::setAnchorPoint(Point anchor)
{
    // The position stays, so the frame moves: with a width of 100 at x position 60, anchor x 0.5
    // puts the left edge at 10, and anchor x 0 puts it at 60.
    noteChange();
    m_anchorPoint = anchor;
}

void Layer::setTransform(const AffineTransform& transform)
{
    willChange(AnimatableProperty::Transform, transform);
    m_transform = transform;
}

static Rect frameOf(const Rect& bounds, Point position, Point anchor, const AffineTransform& transform)
{
    const double w = bounds.size.width, h = bounds.size.height;
    // The anchor point is placed at the origin so that the transform turns and scales about it.
    // Bounds of 100 by 50 with anchor (0.5, 0.5) and position (60, 45) give (-50, -25, 100, 50),
    // then a frame at (10, 20). The bounds origin plays no part, so scrolling leaves the frame
    // alone.
    const Rect local(-anchor.x * w, -anchor.y * h, w, h);
    if (transform.isIdentity())
        return local.offsetBy(position.x, position.y);
    return transform.apply(local).offsetBy(position.x, position.y);
}

Rect Layer::frame() const
{
    return frameOf(m_bounds, m_position, m_anchorPoint, m_transform);
}

void Layer::setFrame(const Rect& frame)
{
    const Rect s = frame.standardized();
    setPosition({ s.minX() + m_anchorPoint.x * s.width(), s.minY() + m_anchorPoint.y * s.height() });
    // Under any other transform the frame is a bounding box from which the size cannot simply be
    // read back, so only the position follows and the bounds keep their size.
    if (m_transform.isIdentity())
        setBounds(Rect(m_bounds.origin, s.size));
}

void Layer::setZPosition(double z)
{
    // The sublayer list is not reordered; the compositor sorts by z-position on each walk.
    noteChange();
    m_zPosition = z;
}

void Layer::setOpacity(double opacity)
{
    willChange(AnimatableProperty::Opacity, opacity);
    m_opacity = opacity;
}

void Layer::setHidden(bool hidden)
{
    noteChange();
    m_hidden = hidden;
}

void Layer::setMasksToBounds(bool masks)
{
    noteChange();
    m_masksToBounds = masks;
}

void Layer::setBackgroundColor(const Color& color)
{
    willChange(AnimatableProperty::BackgroundColor, color);
    m_backgroundColor = color;
}

void Layer::setCornerRadius(double radius)
{
    willChange(AnimatableProperty::CornerRadius, radius);
    m_cornerRadius = radius;
}

void Layer::setMaskedCorners(uint32_t corners)
{
    noteChange();
    m_maskedCorners = corners;
}

void Layer::setBorderWidth(double width)
{
    willChange(AnimatableProperty::BorderWidth, width);
    m_borderWidth = width;
}

void Layer::setBorderColor(const Color& color)
{
    noteChange();
    m_borderColor = color;
}

void Layer::setShadowColor(const Color& color)
{
    noteChange();
    m_shadowColor = color;
}

void Layer::setShadowOpacity(double opacity)
{
    willChange(AnimatableProperty::ShadowOpacity, opacity);
    m_shadowOpacity = opacity;
}

void Layer::setShadowOffset(Size offset)
{
    noteChange();
    m_shadowOffset = offset;
}

void Layer::setShadowRadius(double radius)
{
    noteChange();
    m_shadowRadius = radius;
}

void Layer::setShadowPath(std::optional<BezierPath> path)
{
    noteChange();
    m_shadowPath = std::move(path);
    // The compositor's shadow fingerprint holds this number, not the path's points. Without the
    // increment, replacing one path by another would go on showing the kept shadow of the first.
    ++m_shadowPathVersion;
}

void Layer::setMask(std::shared_ptr<Layer> mask)
{
    noteChange();
    m_mask = std::move(mask);
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer)
{
    insertSublayer(layer, m_sublayers.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index)
{
    assert(layer && layer.get() != this && "a layer cannot be its own sublayer");
    // Keep the layer alive while it moves between superlayers.
    std::shared_ptr<Layer> keep = layer;
    if (layer->superlayer().get() == this) {
        auto it = std::find(m_sublayers.begin(), m_sublayers.end(), layer);
        const size_t old = static_cast<size_t>(it - m_sublayers.begin());
        m_sublayers.erase(it);
        // The index counts positions before the removal, so those behind the old place shift down
        // by one. In [A, B, C], inserting A at 2 leaves [B, C] and index 1, giving [B, A, C]: A
        // still lands just before C.
        if (index > old)
            --index;
    } else {
        layer->removeFromSuperlayer();
    }
    // An index past the end appends.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->m_superlayer = weak_from_this();
    noteChange();
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling)
{
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == sibling; });
    // With an unknown or null sibling the layer goes behind all the others; insertSublayerAbove
    // puts it in front of them.
    if (it == m_sublayers.end())
        return insertSublayer(layer, 0);
    insertSublayer(layer, static_cast<size_t>(it - m_sublayers.begin()));
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling)
{
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == sibling; });
    if (it == m_sublayers.end())
        return addSublayer(layer);
    insertSublayer(layer, static_cast<size_t>(it - m_sublayers.begin()) + 1);
}

void Layer::removeFromSuperlayer()
{
    auto parent = m_superlayer.lock();
    m_superlayer.reset();
    if (!parent)
        return;
    auto& list = parent->m_sublayers;
    // This may release the last reference to the layer, so nothing after it may touch a member.
    // noteChange is static and can still be called.
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& l) { return l.get() == this; }), list.end());
    noteChange();
}

void Layer::drawInContext(GraphicsContext& context)
{
    // A layer with neither image nor view never asks the context for its cairo target, and the
    // compositor then allocates no surface for it.
    if (m_contents)
        m_contents->drawInRect(context.cairo(), m_bounds);
    if (m_view)
        m_view->drawRect(context, m_bounds);
}

uint64_t Layer::contentFingerprint() const
{
    // A constant 0 without a view: such content is drawn again only when marked or when another
    // part of the fingerprint changes.
    return m_view ? m_view->drawingFingerprint() : 0;
}

void Layer::setNeedsDisplay()
{
    // The flag makes the compositor redraw a kept drawing. The version does the same job for
    // layers drawn directly each frame, whose fingerprint includes it.
    m_needsDisplay = true;
    ++m_contentVersion;
    noteChange();
}

Point Layer::convertToSuperlayer(Point p) const
{
    // Measured from the anchor point, then transformed, then moved to the position. With bounds
    // (0, 100, 100, 50), a centred anchor, no transform and position (60, 45), the point (0, 100)
    // becomes (-50, -25) and then (10, 20), the frame's corner.
    const Point local { p.x - (m_bounds.origin.x + m_anchorPoint.x * m_bounds.size.width),
        p.y - (m_bounds.origin.y + m_anchorPoint.y * m_bounds.size.height) };
    const Point t = m_transform.apply(local);
    return { t.x + m_position.x, t.y + m_position.y };
}

Point Layer::convertFromSuperlayer(Point p) const
{
    // Undoes convertToSuperlayer's steps in reverse order: position, transform, anchor.
    const Point local = m_transform.invert().apply(Point { p.x - m_position.x, p.y - m_position.y });
    return { local.x + m_bounds.origin.x + m_anchorPoint.x * m_bounds.size.width,
        local.y + m_bounds.origin.y + m_anchorPoint.y * m_bounds.size.height };
}

void Layer::addAnimation(const std::shared_ptr<PropertyAnimation>& animation)
{
    const AnimatableProperty property = animation->property();
    stopAnimation(property, false);
    std::weak_ptr<Layer> weakSelf = weak_from_this();
    // An animation already past its end gets a delay of 0 and finishes from the run loop, not
    // inside this call.
    const double delay = std::max(0.0, animation->endTime() - RunLoop::main().now());
    std::weak_ptr<PropertyAnimation> weakAnimation = animation;
    // Weak captures keep a pending timer from prolonging the life of the layer or the animation.
    const uint64_t timer = RunLoop::main().postAfter(delay, [weakSelf, weakAnimation, property] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto it = self->m_animations.find(property);
        // Only the animation this timer was made for may be finished by it, not a successor on the
        // same property.
        if (it != self->m_animations.end() && it->second.animation == weakAnimation.lock()) {
            // The timer is firing now, so stopAnimation must not cancel it.
            it->second.timer = 0;
            self->stopAnimation(property, true);
        }
    });
    m_animations[property] = { animation, timer };
    ++s_activeAnimations;
    noteChange();
}

void Layer::stopAnimation(AnimatableProperty property, bool finished)
{
    auto it = m_animations.find(property);
    if (it == m_animations.end())
        return;
    // The entry is taken out and the count lowered before onStop runs, so the callback sees the
    // property as free and may start or stop animations itself. Moving onStop out means it runs at
    // most once.
    RunningAnimation running = std::move(it->second);
    m_animations.erase(it);
    --s_activeAnimations;
    if (running.timer)
        RunLoop::main().cancelTimer(running.timer);
    noteChange();
    if (running.animation->onStop) {
        auto onStop = std::move(running.animation->onStop);
        onStop(finished);
    }
}

void Layer::removeAnimation(AnimatableProperty property)
{
    stopAnimation(property, false);
}

void Layer::removeAllAnimations()
{
    // Looks up the first entry afresh each time, because an onStop callback may change the map and
    // invalidate a held iterator.
    while (!m_animations.empty())
        stopAnimation(m_animations.begin()->first, false);
}

std::shared_ptr<PropertyAnimation> Layer::animation(AnimatableProperty property) const
{
    auto it = m_animations.find(property);
    return it == m_animations.end() ? nullptr : it->second.animation;
}

AnimatableValue Layer::modelValue(AnimatableProperty property) const
{
    switch (property) {
    case AnimatableProperty::Position:
        return m_position;
    case AnimatableProperty::Bounds:
        return m_bounds;
    case AnimatableProperty::Transform:
        return m_transform;
    case AnimatableProperty::Opacity:
        return m_opacity;
    case AnimatableProperty::BackgroundColor:
        return m_backgroundColor;
    case AnimatableProperty::CornerRadius:
        return m_cornerRadius;
    case AnimatableProperty::BorderWidth:
        return m_borderWidth;
    case AnimatableProperty::ShadowOpacity:
        return m_shadowOpacity;
    case AnimatableProperty::StrokeStart:
    case AnimatableProperty::StrokeEnd:
        // A plain layer has no stroke and answers 0; the method is virtual so that a layer with
        // stroke ends can supply them.
        break;
    }
    return 0.0;
}

AnimatableValue Layer::presentationValue(AnimatableProperty property) const
{
    auto it = m_animations.find(property);
    if (it == m_animations.end()) {
        // Media animations act on opacity and transform only, and a property animation on the same
        // property hides them.
        if (m_mediaAnimations.empty() || (property != AnimatableProperty::Opacity && property != AnimatableProperty::Transform))
            return modelValue(property);
        std::optional<double> time = mediaTime();
        if (!time)
            return modelValue(property);
        if (property == AnimatableProperty::Opacity)
            return mediaValueAt(kMediaAnimationKeyPathOpacity, *time);
        // On screen a turn about y is drawn flat (its width narrows by the cosine);
        // the perspective is drawn where layers go over video.
        double scale = mediaValueAt(kMediaAnimationKeyPathScale, *time);
        double turn = mediaValueAt(kMediaAnimationKeyPathRotationY, *time);
        // At scale 1, a turn of 60 degrees has cosine 0.5 and halves the width while the height
        // stays; at 90 degrees the width is 0.
        return AffineTransform::makeScale(scale * std::cos(turn), scale).concat(m_transform);
    }
    return it->second.animation->valueAt(RunLoop::main().now());
}

double Layer::presentationDouble(AnimatableProperty property) const
{
    const AnimatableValue v = presentationValue(property);
    const double* d = std::get_if<double>(&v);
    return d ? *d : 0.0;
}

// std::get throws on another type, so an animation of the bounds must yield a Rect; position and
// transform below have the same rule.
Rect Layer::presentationBounds() const { return std::get<Rect>(presentationValue(AnimatableProperty::Bounds)); }
Point Layer::presentationPosition() const { return std::get<Point>(presentationValue(AnimatableProperty::Position)); }
AffineTransform Layer::presentationTransform() const
{
    return std::get<AffineTransform>(presentationValue(AnimatableProperty::Transform));
}
double Layer::presentationOpacity() const { return presentationDouble(AnimatableProperty::Opacity); }

Rect Layer::presentationFrame() const
{
    return frameOf(presentationBounds(), presentationPosition(), m_anchorPoint, presentationTransform());
}

} // namespace tov

namespace tov {

void Layer::setContents(std::shared_ptr<Image> image)
{
    m_contents = std::move(image);
    // The image is drawn into the kept content, so noting a change alone would leave the old
    // picture showing.
    setNeedsDisplay();
}

void Layer::setSublayerTransform(const Transform3D& transform)
{
    noteChange();
    m_sublayerTransform = transform;
}

void Layer::setGeometryFlipped(bool flipped)
{
    noteChange();
    m_geometryFlipped = flipped;
}

void Layer::addMediaAnimation(const std::shared_ptr<MediaAnimation>& animation)
{
    if (!animation)
        return;
    noteChange();
    m_mediaAnimations.push_back(animation);
}

void Layer::removeAllMediaAnimations()
{
    noteChange();
    m_mediaAnimations.clear();
}

std::optional<double> Layer::mediaTime() const
{
    // Asks up the tree until an override answers; a root without one ends the search with no time.
    auto super = superlayer();
    return super ? super->mediaTime() : std::nullopt;
}

double Layer::mediaValueAt(const std::string& keyPath, double time) const
{
    // Computed before the removal, so an animation that has just ended still takes part in this
    // read.
    double value = MediaAnimation::valueOf(m_mediaAnimations, keyPath, time, m_opacity);
    std::erase_if(m_mediaAnimations, [&](const std::shared_ptr<MediaAnimation>& animation) {
        return animation->keyPath() == keyPath && animation->removedOnCompletion && time >= animation->activeEnd();
    });
    return value;
}

Transform3D Layer::mediaTransformAt(double time) const
{
    Transform3D t = MediaAnimation::transformOf(m_mediaAnimations, time, m_transform);
    // Called only to drop finished animations, after the transform has been computed from the full
    // list.
    for (const char* keyPath : { kMediaAnimationKeyPathScale, kMediaAnimationKeyPathRotationY })
        (void)mediaValueAt(keyPath, time);
    return t;
}

} // namespace tov
