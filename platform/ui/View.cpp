// Over 600 lines on purpose: the toolkit's base class, whose hierarchy, geometry,
// drawing, hit testing and layout hooks are one contract that every view relies on.

#include "platform/ui/View.h"

#include "platform/foundation/MainThread.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cassert>

namespace tov {

namespace {

// Views with less alpha than this are invisible to touches, as on the phone platform.
constexpr double kMinimumHitAlpha = 0.01;

// Spreads a change of the superview's size over the flexible parts of one axis, in
// proportion to their current lengths (evenly when they are all zero).
void resizeAxis(bool flexLead, bool flexSize, bool flexTrail, double& origin, double& size, double oldParent,
    double newParent)
{
    // An axis with no flexible part stays as it is: the view keeps its distance from the leading
    // edge, and the trailing gap takes up the whole change.
    const double delta = newParent - oldParent;
    const int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (delta == 0 || count == 0)
        return;
    const double lead = origin, trail = oldParent - origin - size;
    // Example: the parent grows from 100 to 200 with origin 10 and size 80, so the trailing gap is
    // 10. With all three flexible the total is 100, and the result is origin 20 and size 160. With
    // only the size flexible the total is 80, the size takes the whole 100 and becomes 180, and
    // both gaps stay 10.
    const double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    double dLead, dSize;
    if (total > 0) {
        dLead = flexLead ? delta * lead / total : 0;
        dSize = flexSize ? delta * size / total : 0;
    } else {
        // Also taken when the total is negative, as when a view sticks out of its parent, because
        // a share of such a total would have the wrong sign.
        dLead = flexLead ? delta / count : 0;
        dSize = flexSize ? delta / count : 0;
    }
    // The trailing gap's share is never added anywhere; it is what the new origin and size leave
    // over. The size stops at zero when the parent shrinks by more than the view can give.
    origin += dLead;
    size = std::max(0.0, size + dSize);
}

}

std::shared_ptr<View> View::create(const Rect& frame)
{
    return make<View>(frame);
}

// A subclass can pass in its own kind of layer; with null the view gets a plain one. The layer
// keeps a pointer back to this view, which the destructor clears.
View::View(std::shared_ptr<Layer> layer)
    : m_layer(layer ? std::move(layer) : Layer::create())
{
    m_layer->setView(this);
}

// The layer and the recognizers are shared and may outlive the view, so their pointers back to it
// are cleared here.
View::~View()
{
    m_layer->setView(nullptr);
    for (auto& recognizer : m_recognizers)
        recognizer->setView(nullptr);
}

// Compares the layer's values before and after instead of trusting the argument, as under a
// transform the frame's size is not the bounds' size. Layout is requested only for a changed size,
// while a mere move still reaches the frame observers.
void View::setFrame(const Rect& frame)
{
    TOV_ASSERT_MAIN_THREAD("View::setFrame");
    const Size oldSize = bounds().size;
    const Rect oldFrame = this->frame();
    m_layer->setFrame(frame);
    if (bounds().size != oldSize)
        boundsSizeDidChange(oldSize);
    if (this->frame() != oldFrame)
        notifyFrameObservers();
}

// A change of the origin alone, as in scrolling, tells the observers but neither resizes subviews
// nor requests layout.
void View::setBounds(const Rect& bounds)
{
    TOV_ASSERT_MAIN_THREAD("View::setBounds");
    const Rect old = this->bounds();
    m_layer->setBounds(bounds);
    if (bounds.size != old.size)
        boundsSizeDidChange(old.size);
    if (bounds != old)
        notifyFrameObservers();
}

void View::setCenter(Point center)
{
    if (center == this->center())
        return;
    m_layer->setPosition(center);
    notifyFrameObservers();
}

// Leaves the bounds alone, so subviews need no new layout; only the observers hear of it.
void View::setTransform(const AffineTransform& transform)
{
    if (transform == this->transform())
        return;
    m_layer->setTransform(transform);
    notifyFrameObservers();
}

void View::boundsSizeDidChange(Size oldSize)
{
    // Autoresizing runs first, so the later layout pass starts from the adjusted frames and can
    // override them.
    if (autoresizesSubviews)
        resizeSubviews(oldSize);
    setNeedsLayout();
    setNeedsDisplay();
}

// Needs the size from before the change, because the trailing gaps are measured against it. Each
// setFrame below may change that subview's size in turn, which carries the resizing down the tree.
void View::resizeSubviews(Size oldSize)
{
    const Size newSize = bounds().size;
    // Iterates over a copy, since setFrame calls observers and these may add or remove subviews.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(m_subviews)) {
        const uint32_t mask = sub->autoresizingMask;
        // Views placed by constraints are skipped; otherwise the mask and the constraints would
        // both set the same frame.
        if (mask == AutoresizingNone || !sub->translatesAutoresizingMaskIntoConstraints)
            continue;
        Rect f = sub->frame();
        resizeAxis(mask & AutoresizingFlexibleLeftMargin, mask & AutoresizingFlexibleWidth,
            mask & AutoresizingFlexibleRightMargin, f.origin.x, f.size.width, oldSize.width, newSize.width);
        resizeAxis(mask & AutoresizingFlexibleTopMargin, mask & AutoresizingFlexibleHeight,
            mask & AutoresizingFlexibleBottomMargin, f.origin.y, f.size.height, oldSize.height, newSize.height);
        sub->setFrame(f);
    }
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    setNeedsDisplay();
}

// Looks up the tree on every call and caches nothing, so a view without a tint of its own takes on
// the new parent's tint as soon as it is moved.
Color View::tintColor() const
{
    if (m_tintColor)
        return *m_tintColor;
    if (auto parent = superview())
        return parent->tintColor();
    // The platform's default tint: system blue.
    return Color(0, 122.0 / 255, 1);
}

void View::setTintColor(std::optional<Color> color)
{
    m_tintColor = std::move(color);
    setNeedsDisplay();
}

// Starts with the view itself, so a window is its own window. The result is null for a tree not
// attached to one.
Window* View::window() const
{
    const View* v = this;
    while (v) {
        if (auto* w = dynamic_cast<const Window*>(v))
            return const_cast<Window*>(w);
        v = v->m_superview.lock().get();
    }
    return nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    TOV_ASSERT_MAIN_THREAD("View::addSubview");
    attach(view, m_subviews.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index)
{
    TOV_ASSERT_MAIN_THREAD("View::insertSubview");
    attach(view, index);
}

// The index is taken before the view leaves its old place; attach corrects it when both are
// already siblings here. An unknown sibling puts the view on top.
void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling)
{
    TOV_ASSERT_MAIN_THREAD("View::insertSubviewBelow");
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == sibling; });
    attach(view, it == m_subviews.end() ? m_subviews.size() : static_cast<size_t>(it - m_subviews.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling)
{
    TOV_ASSERT_MAIN_THREAD("View::insertSubviewAbove");
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == sibling; });
    attach(view, it == m_subviews.end() ? m_subviews.size() : static_cast<size_t>(it - m_subviews.begin()) + 1);
}

void View::bringSubviewToFront(const View* view)
{
    TOV_ASSERT_MAIN_THREAD("View::bringSubviewToFront");
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    // Holds the view across the erase, which invalidates the iterator and might otherwise release
    // the last reference.
    std::shared_ptr<View> keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(keep);
    m_layer->addSublayer(keep->m_layer);
}

void View::sendSubviewToBack(const View* view)
{
    TOV_ASSERT_MAIN_THREAD("View::sendSubviewToBack");
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    std::shared_ptr<View> keep = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), keep);
    m_layer->insertSublayer(keep->m_layer, 0);
}

// Puts a view at an index of the subview list and keeps the layers in step. A view already here is
// only reordered, with no move hooks called. For a new one the order matters: the will-hooks run
// while the old parent and window are still in place, the did-hooks once the new ones are.
void View::attach(const std::shared_ptr<View>& view, size_t index)
{
    assert(view && view.get() != this && !isDescendantOf(view.get()) && "a view cannot become its own descendant");
    std::shared_ptr<View> keep = view;
    auto oldSuper = view->superview();
    if (oldSuper.get() == this) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        const size_t old = static_cast<size_t>(it - m_subviews.begin());
        m_subviews.erase(it);
        // The index was counted with the view still in the list, so positions behind it shift down
        // by one. With A, B, C, putting A above C gives index 3; after removing A it becomes 2,
        // and the result is B, C, A.
        if (index > old)
            --index;
        index = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
        moveLayerToMatchOrder(view.get());
        return;
    }
    // Both windows are read before anything changes, because window() follows the superview
    // pointer that is replaced below. Moving within one window, or between two trees without a
    // window, skips the window hooks.
    Window* newWindow = window();
    Window* oldWindow = view->window();
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        view->propagateWillMoveToWindow(newWindow);
    if (oldSuper) {
        oldSuper->willRemoveSubview(view.get());
        auto& list = oldSuper->m_subviews;
        list.erase(std::find(list.begin(), list.end(), view));
        oldSuper->setNeedsLayout();
    }
    // Limited only now because the hooks above may have changed the list since the caller chose
    // the index.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    // Has to be set before the did-hooks, so that window() and superview() already give the new
    // place inside them.
    view->m_superview = weak_from_this();
    moveLayerToMatchOrder(view.get());
    if (oldWindow != newWindow)
        view->propagateDidMoveToWindow();
    view->didMoveToSuperview();
    didAddSubview(view.get());
    setNeedsLayout();
    view->setNeedsLayout();
}

// Expects the view to be in m_subviews already. It looks for the neighbour below first, then for
// the one above, and puts the layer on top only if neither has its layer here. With a gradient
// layer under view A, a view inserted at index 0 lands between the gradient and A.
void View::moveLayerToMatchOrder(View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
    const size_t index = static_cast<size_t>(it - m_subviews.begin());
    // Keep the layer next to its neighbouring subviews' layers, so that layers added
    // directly (a gradient behind everything) keep their place.
    if (index > 0 && m_subviews[index - 1]->m_layer->superlayer() == m_layer)
        m_layer->insertSublayerAbove(view->m_layer, m_subviews[index - 1]->m_layer.get());
    else if (index + 1 < m_subviews.size() && m_subviews[index + 1]->m_layer->superlayer() == m_layer)
        m_layer->insertSublayerBelow(view->m_layer, m_subviews[index + 1]->m_layer.get());
    else
        m_layer->addSublayer(view->m_layer);
}

// While a constructor runs, no shared pointer owns the view yet, so attach stores an empty
// superview in the subviews added there. This fills them in and must run once the view is owned;
// subviews with a living superview are left alone.
void View::linkSubviewsAddedInConstructor()
{
    for (const auto& sub : m_subviews) {
        if (sub->m_superview.expired())
            sub->m_superview = weak_from_this();
    }
}

void View::removeFromSuperview()
{
    TOV_ASSERT_MAIN_THREAD("View::removeFromSuperview");
    auto parent = superview();
    if (!parent)
        return;
    // The parent's list may hold the last reference, and the view is still needed for the steps
    // after the erase.
    std::shared_ptr<View> keep = shared_from_this();
    Window* oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow)
        propagateWillMoveToWindow(nullptr);
    parent->willRemoveSubview(this);
    auto& list = parent->m_subviews;
    list.erase(std::find(list.begin(), list.end(), keep));
    m_layer->removeFromSuperlayer();
    // Cleared before the did-hooks, so that a view sees no window and no superview in them.
    m_superview.reset();
    if (oldWindow)
        propagateDidMoveToWindow();
    didMoveToSuperview();
    parent->setNeedsLayout();
}

void View::propagateWillMoveToWindow(Window* window)
{
    // Runs before the superview changes, while window() still gives the old window. Otherwise that
    // window would keep sending text to a view that has left it.
    if (Window* current = this->window(); current && current->firstResponder().get() == this)
        current->setFirstResponder(nullptr);
    willMoveToWindow(window);
    // Works on a copy, because a hook may change the subviews during the walk.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        sub->propagateWillMoveToWindow(window);
}

void View::propagateDidMoveToWindow()
{
    didMoveToWindow();
    for (const auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        sub->propagateDidMoveToWindow();
}

// A view counts as its own descendant, which attach relies on to refuse cycles. For null the
// answer is false.
bool View::isDescendantOf(const View* view) const
{
    for (const View* v = this; v; v = v->m_superview.lock().get()) {
        if (v == view)
            return true;
    }
    return false;
}

// Tests the view itself first, then goes depth first, so with duplicate tags the earliest in that
// order wins.
std::shared_ptr<View> View::viewWithTag(int wanted)
{
    if (tag == wanted)
        return shared_from_this();
    for (const auto& sub : m_subviews) {
        if (auto found = sub->viewWithTag(wanted))
            return found;
    }
    return nullptr;
}

// Outside a window only the flag is kept and nothing is scheduled; attach marks the view again
// when it is added to a parent.
void View::setNeedsLayout()
{
    TOV_ASSERT_MAIN_THREAD("View::setNeedsLayout");
    m_needsLayout = true;
    if (Window* w = window())
        w->scheduleUpdate();
}

void View::layoutIfNeeded()
{
    TOV_ASSERT_MAIN_THREAD("View::layoutIfNeeded");
    if (m_needsLayout) {
        // Cleared before the callbacks, so a setNeedsLayout made during layout stays set for a
        // later pass instead of being wiped at the end.
        m_needsLayout = false;
        std::shared_ptr<ViewController> controller = m_owningController.lock();
        if (controller)
            controller->willLayoutView();
        layoutSubviews();
        if (controller)
            controller->didLayoutView();
    }
    // Subviews come after their parent, so they lay out in the sizes it just gave them. They are
    // visited even when this view was clean, as a change deeper down marks only the view it
    // concerns.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        sub->layoutIfNeeded();
}

void View::layoutSubviews()
{
    // An override that does not call this one leaves this view's constraint layout undone.
    LayoutConstraint::layoutSubviewsOf(*this);
}

Size View::sizeThatFits(Size) const
{
    return bounds().size;
}

// The base sizeThatFits returns the present bounds size, so this has an effect only in views that
// measure their content.
void View::sizeToFit()
{
    const Size fit = sizeThatFits(bounds().size);
    const Rect f = frame();
    setFrame(Rect(f.origin, fit));
}

Size View::intrinsicContentSize() const
{
    return { kNoIntrinsicMetric, kNoIntrinsicMetric };
}

// How far a view's bounds coordinates lie from the window's by the views' layout
// geometry alone (positions, anchor points and bounds origins), leaving transforms
// out. The safe area follows where a view rests, not where a transform shows it: a
// screen sliding in or out of a container keeps the safe area of its place, as on the
// phone platform, so a layout pass in the middle of a transition never squeezes it
// into the part that happens to be on screen.
static Point layoutOffsetInWindow(const View* view, const View* window)
{
    Point offset;
    for (const View* v = view; v && v != window; v = v->superview().get()) {
        const Layer& layer = *v->layer();
        const Rect b = layer.bounds();
        const Point anchor = layer.anchorPoint();
        // The bounds origin is subtracted, so scrolling shifts the content. With position y = 100,
        // anchor 0.5 and height 200 the offset is 0; a bounds origin of y = 30 makes it -30.
        offset.x += layer.position().x - (b.origin.x + anchor.x * b.size.width);
        offset.y += layer.position().y - (b.origin.y + anchor.y * b.size.height);
    }
    return offset;
}

// Collects the ancestors from this view upward, then works from the outermost inward, because
// insets added higher up narrow what the lower views get. The window itself is not in the chain.
EdgeInsets View::safeAreaInsets() const
{
    Window* w = window();
    if (!w)
        return {};
    // The safe rectangle in window coordinates, narrowed on the way down by every
    // ancestor (and this view) that adds insets of its own.
    Rect safe = w->bounds().inset(w->windowSafeAreaInsets());
    std::vector<const View*> chain;
    for (const View* v = this; v && v != w; v = v->m_superview.lock().get())
        chain.push_back(v);
    // Each side stops at zero, so a view lying wholly inside the safe rectangle gets no insets.
    // With a top inset of 44 in the window, a view at y = 20 gets 24, and one at y = 60 gets 0.
    auto insetsWithin = [](const Rect& outer, const Rect& inner) {
        return EdgeInsets {
            std::max(0.0, inner.minY() - outer.minY()),
            std::max(0.0, inner.minX() - outer.minX()),
            std::max(0.0, outer.maxY() - inner.maxY()),
            std::max(0.0, outer.maxX() - inner.maxX()),
        };
    };
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const EdgeInsets& extra = (*it)->m_additionalSafeAreaInsets;
        if (extra == EdgeInsets {})
            continue;
        const Point offset = layoutOffsetInWindow(*it, w);
        const Rect area = (*it)->bounds().offsetBy(offset.x, offset.y);
        // Added insets count on top of the inherited ones. A full-window ancestor with an
        // inherited top of 44 and 50 of its own moves the safe top to 94. The new rectangle is cut
        // from the ancestor's own area, so it does not reach beyond that ancestor.
        EdgeInsets inherited = insetsWithin(area, safe);
        inherited.top += extra.top;
        inherited.left += extra.left;
        inherited.bottom += extra.bottom;
        inherited.right += extra.right;
        safe = area.inset(inherited);
    }
    const Point offset = layoutOffsetInWindow(this, w);
    const Rect local = safe.offsetBy(-offset.x, -offset.y);
    return insetsWithin(bounds(), local);
}

void View::setAdditionalSafeAreaInsets(EdgeInsets insets)
{
    if (insets == m_additionalSafeAreaInsets)
        return;
    m_additionalSafeAreaInsets = insets;
    // Marks the whole subtree, because each descendant's safeAreaInsets includes what this view
    // adds.
    std::function<void(View&)> mark = [&](View& v) {
        v.setNeedsLayout();
        for (const auto& sub : v.subviews())
            mark(*sub);
    };
    mark(*this);
}

// Made on first use and owned by the view, so the returned reference lasts as long as the view
// does.
LayoutGuide& View::safeAreaLayoutGuide()
{
    if (!m_safeAreaGuide)
        m_safeAreaGuide = std::make_unique<LayoutGuide>(this);
    return *m_safeAreaGuide;
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    // Adding a constraint twice keeps a single entry, which lets one removeConstraint undo it.
    if (std::find(m_constraints.begin(), m_constraints.end(), constraint) == m_constraints.end())
        m_constraints.push_back(constraint);
    setNeedsLayout();
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    m_constraints.erase(std::remove(m_constraints.begin(), m_constraints.end(), constraint), m_constraints.end());
    setNeedsLayout();
}

void View::drawRect(GraphicsContext&, const Rect&)
{
}

// Stops short of the root's own layer, so the result is in the root view's bounds coordinates; for
// a view in a window that means the window's.
static Point toRoot(const View* view, Point p)
{
    for (const View* v = view; v; v = v->superview().get()) {
        if (!v->superview())
            break;
        p = v->layer()->convertToSuperlayer(p);
    }
    return p;
}

// The way up is recorded first, since the conversions have to be applied from the root down.
static Point fromRoot(const View* view, Point p)
{
    std::vector<const View*> chain;
    for (const View* v = view; v && v->superview(); v = v->superview().get())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->layer()->convertFromSuperlayer(p);
    return p;
}

// Goes through the common root, so both views must be in the same tree for the result to mean
// anything. A null view asks for the root's coordinates.
Point View::convertPointToView(Point point, const View* view) const
{
    const Point root = toRoot(this, point);
    return view ? fromRoot(view, root) : root;
}

Point View::convertPointFromView(Point point, const View* view) const
{
    const Point root = view ? toRoot(view, point) : point;
    return fromRoot(this, root);
}

// Converts all four corners and returns the upright box around them, because a rotated view turns
// the rectangle's sides. A 10 x 10 square turned by 45 degrees gives a box about 14.1 wide.
// Standardizing first handles negative widths and heights.
Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    const Rect s = rect.standardized();
    const Point a = convertPointToView({ s.minX(), s.minY() }, view);
    const Point b = convertPointToView({ s.maxX(), s.maxY() }, view);
    const Point c = convertPointToView({ s.maxX(), s.minY() }, view);
    const Point d = convertPointToView({ s.minX(), s.maxY() }, view);
    const double minX = std::min({ a.x, b.x, c.x, d.x }), maxX = std::max({ a.x, b.x, c.x, d.x });
    const double minY = std::min({ a.y, b.y, c.y, d.y }), maxY = std::max({ a.y, b.y, c.y, d.y });
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    const Rect s = rect.standardized();
    const Point a = convertPointFromView({ s.minX(), s.minY() }, view);
    const Point b = convertPointFromView({ s.maxX(), s.maxY() }, view);
    const Point c = convertPointFromView({ s.maxX(), s.minY() }, view);
    const Point d = convertPointFromView({ s.minX(), s.maxY() }, view);
    const double minX = std::min({ a.x, b.x, c.x, d.x }), maxX = std::max({ a.x, b.x, c.x, d.x });
    const double minY = std::min({ a.y, b.y, c.y, d.y }), maxY = std::max({ a.y, b.y, c.y, d.y });
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool View::pointInside(Point point, const Event*) const
{
    return bounds().contains(point);
}

// The point is in this view's own bounds coordinates. Returning null lets the caller try the next
// sibling behind, so a hidden view, or one with interaction off, passes touches through along with
// its whole subtree. A subview that sticks out of its parent gets no touches there, as the
// parent's pointInside is asked first.
std::shared_ptr<View> View::hitTest(Point point, const Event* event)
{
    if (isHidden() || !userInteractionEnabled || alpha() < kMinimumHitAlpha)
        return nullptr;
    if (!pointInside(point, event))
        return nullptr;
    // Goes from front to back, so the view drawn on top wins where siblings overlap.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        const Point local = (*it)->m_layer->convertFromSuperlayer(point);
        if (auto hit = (*it)->hitTest(local, event))
            return hit;
    }
    return shared_from_this();
}

// By default touches travel up the superviews until an override handles them. An override that
// does not call the base ends the journey; at the root they are dropped.
void View::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (auto parent = superview())
        parent->touchesBegan(touches, event);
}

void View::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (auto parent = superview())
        parent->touchesMoved(touches, event);
}

void View::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (auto parent = superview())
        parent->touchesEnded(touches, event);
}

void View::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (auto parent = superview())
        parent->touchesCancelled(touches, event);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    TOV_ASSERT_MAIN_THREAD("View::addGestureRecognizer");
    // A recognizer belongs to one view at a time. Removal from the old view clears its view
    // pointer, so setView(this) has to come after it.
    if (auto old = recognizer->view(); old && old != this)
        old->removeGestureRecognizer(recognizer.get());
    if (std::find(m_recognizers.begin(), m_recognizers.end(), recognizer) == m_recognizers.end())
        m_recognizers.push_back(recognizer);
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(m_recognizers.begin(), m_recognizers.end(), [&](auto& r) { return r.get() == recognizer; });
    if (it == m_recognizers.end())
        return;
    // Keeps the recognizer alive past the erase, so its view pointer can still be cleared.
    std::shared_ptr<GestureRecognizer> keep = *it;
    m_recognizers.erase(it);
    keep->setView(nullptr);
}

// Fails for a view outside any window, because the window is what holds the first responder.
bool View::becomeFirstResponder()
{
    Window* w = window();
    if (!canBecomeFirstResponder() || !w)
        return false;
    w->setFirstResponder(shared_from_this());
    return true;
}

// Gives true even when the view was not the first responder, and then leaves the current one
// alone.
bool View::resignFirstResponder()
{
    Window* w = window();
    if (w && w->firstResponder().get() == this)
        w->setFirstResponder(nullptr);
    return true;
}

bool View::isFirstResponder() const
{
    Window* w = window();
    return w && w->firstResponder().get() == this;
}

// Ids count up and are not handed out again by this view, so an old id cannot remove a newer
// observer. The callback sits behind a shared pointer, so a copy of the list shares it.
uint64_t View::addFrameObserver(FrameObserver observer)
{
    const uint64_t id = m_nextObserverId++;
    m_frameObservers.push_back({ id, std::make_shared<FrameObserver>(std::move(observer)) });
    return id;
}

void View::removeFrameObserver(uint64_t id)
{
    m_frameObservers.erase(std::remove_if(m_frameObservers.begin(), m_frameObservers.end(),
                               [id](const Observer& o) { return o.id == id; }),
        m_frameObservers.end());
}

void View::notifyFrameObservers()
{
    if (m_frameObservers.empty())
        return;
    // Keeps the view alive if a callback drops the last reference to it. Locking the weak pointer
    // gives null where shared_from_this would throw, as when no shared pointer owns the view yet.
    std::shared_ptr<View> keep = weak_from_this().lock();
    // The copy lets callbacks add and remove observers freely, and keeps a callback alive that
    // removes itself while running. Observers added during the round wait for the next change.
    const std::vector<Observer> round = m_frameObservers;
    for (const Observer& o : round) {
        // Checked against the live list, so an observer removed by an earlier callback of this
        // round is not called any more.
        const bool stillThere = std::any_of(m_frameObservers.begin(), m_frameObservers.end(),
            [&](const Observer& current) { return current.id == o.id; });
        if (stillThere)
            (*o.callback)(*this);
    }
}

std::string View::debugDetails() const
{
    std::string out;
    const std::string text = visibleText();
    if (!text.empty())
        out += " text=\"" + text + "\"";
    if (!accessibilityIdentifier.empty())
        out += " id=" + accessibilityIdentifier;
    if (isHidden())
        out += " hidden";
    return out;
}

std::string View::recursiveDescription() const
{
    std::string out;
    writeDescription(out, 0);
    return out;
}

// One line per view, indented by two spaces per level, hidden views included. UITestDriver::dump
// returns this text for comparison with expected files, so a change of format or order shows up
// there as a difference.
void View::writeDescription(std::string& out, int depth) const
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += className() + " " + toString(frame()) + debugDetails() + "\n";
    for (const auto& sub : m_subviews)
        sub->writeDescription(out, depth + 1);
}

} // namespace tov
