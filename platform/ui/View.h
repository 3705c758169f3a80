#pragma once

// A rectangle on screen and the base of every control: geometry (frame, bounds,
// centre, transform), look (alpha, hidden, background, clipping, layer), a tree of
// subviews, layout (autoresizing masks, layout anchors, layoutSubviews), drawing
// (drawRect through cairo), hit testing and touch handling, gesture recognisers,
// accessibility names for tests, and frame observation.
// Main thread only. A superview holds its subviews; the superview link is weak.
// Views are made with create() (or a subclass's create()), never on the stack.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/Touch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class Event;
class GestureRecognizer;
class GraphicsContext;
class LayoutConstraint;
class LayoutGuide;
class Touch;
class ViewController;
class Window;

// What intrinsicContentSize answers for a dimension the view has no natural size in.
inline constexpr double kNoIntrinsicMetric = -1;

enum AutoresizingMask : uint32_t {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode { ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right };

class View : public std::enable_shared_from_this<View> {
public:
    static std::shared_ptr<View> create(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class name shown in view-tree dumps.
    virtual std::string className() const { return "View"; }

    // Geometry. setFrame is the one place a frame is set (subclasses may override it).
    Rect frame() const { return m_layer->frame(); }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return m_layer->bounds(); }
    void setBounds(const Rect& bounds);
    Point center() const { return m_layer->position(); }
    void setCenter(Point center);
    const AffineTransform& transform() const { return m_layer->transform(); }
    void setTransform(const AffineTransform& transform);
    // The frame as it is on screen now (during an animation, the in-between frame).
    Rect presentationFrame() const { return m_layer->presentationFrame(); }

    double alpha() const { return m_layer->opacity(); }
    void setAlpha(double alpha) { m_layer->setOpacity(alpha); }
    bool isHidden() const { return m_layer->isHidden(); }
    void setHidden(bool hidden) { m_layer->setHidden(hidden); }
    const Color& backgroundColor() const { return m_layer->backgroundColor(); }
    void setBackgroundColor(const Color& color) { m_layer->setBackgroundColor(color); }
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer->setMasksToBounds(clips); }
    const std::shared_ptr<Layer>& layer() const { return m_layer; }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    virtual Color tintColor() const;
    void setTintColor(std::optional<Color> color);

    int tag { 0 };
    bool userInteractionEnabled { true };
    bool multipleTouchEnabled { false };
    std::string accessibilityIdentifier;
    std::string accessibilityLabel;

    // Tree.
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // The window this view is in, or null.
    Window* window() const;
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);

    // Tree hooks for subclasses.
    virtual void willMoveToSuperview(View*) { }
    virtual void didMoveToSuperview() { }
    virtual void willMoveToWindow(Window*) { }
    virtual void didMoveToWindow() { }
    virtual void didAddSubview(View*) { }
    virtual void willRemoveSubview(View*) { }

    // Layout.
    uint32_t autoresizingMask { AutoresizingNone };
    bool autoresizesSubviews { true };
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Lays out this view (if marked) and then its subtree.
    void layoutIfNeeded();
    // The default applies the layout constraints that position subviews.
    virtual void layoutSubviews();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // The natural size of the content (kNoIntrinsicMetric where there is none); an
    // anchor-laid-out view with a position but no size constraint takes it.
    virtual Size intrinsicContentSize() const;
    // The part of the bounds covered by the window's safe-area insets, grown by the
    // additional insets of this view and its ancestors (each adds to what it inherits).
    EdgeInsets safeAreaInsets() const;
    // Container controllers set these on their children's views for the bars they
    // draw over them; the subtree is laid out again when they change.
    EdgeInsets additionalSafeAreaInsets() const { return m_additionalSafeAreaInsets; }
    void setAdditionalSafeAreaInsets(EdgeInsets insets);
    // Anchors and constraints (see LayoutConstraint). Layout is always left to right:
    // leading is left and trailing is right, whatever the language.
    LayoutAnchor leftAnchor() { return anchor(LayoutAttribute::Left); }
    LayoutAnchor rightAnchor() { return anchor(LayoutAttribute::Right); }
    LayoutAnchor leadingAnchor() { return anchor(LayoutAttribute::Left); }
    LayoutAnchor trailingAnchor() { return anchor(LayoutAttribute::Right); }
    LayoutAnchor topAnchor() { return anchor(LayoutAttribute::Top); }
    LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::Bottom); }
    LayoutAnchor centerXAnchor() { return anchor(LayoutAttribute::CenterX); }
    LayoutAnchor centerYAnchor() { return anchor(LayoutAttribute::CenterY); }
    LayoutAnchor widthAnchor() { return anchor(LayoutAttribute::Width); }
    LayoutAnchor heightAnchor() { return anchor(LayoutAttribute::Height); }
    // Cleared automatically when a constraint positions this view; autoresizing then
    // leaves it alone.
    bool translatesAutoresizingMaskIntoConstraints { true };
    LayoutGuide& safeAreaLayoutGuide();
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return m_constraints; }

    // Drawing: called with the context in bounds coordinates, clipped to the bounds.
    // What it draws is kept until setNeedsDisplay (or a change of the bounds' size);
    // a subclass calls it whenever state it draws from changes.
    virtual void drawRect(GraphicsContext& context, const Rect& rect);
    void setNeedsDisplay() { m_layer->setNeedsDisplay(); }
    // State drawRect reads that can change without setNeedsDisplay (public colour
    // properties, the tint inherited from the superview): a fingerprint of it, which
    // the compositor compares each frame. 0 (the default) for none.
    virtual uint64_t drawingFingerprint() const { return 0; }

    // Coordinates (model geometry, through every transform on the way).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // Hit testing, in this view's bounds coordinates. hitTest skips hidden views,
    // views that take no interaction and views with alpha below 0.01, subtrees
    // included; later subviews are tried first; a clear view is still hit.
    virtual bool pointInside(Point point, const Event* event) const;
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);

    // Touch handlers; the defaults pass the touches to the superview.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // Gesture recognisers attached to this view, in adding order.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_recognizers; }
    // Asked before one of this view's recognisers begins (before its delegate); false
    // makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }

    // Text input: the window sends typed text to its first responder.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    // Called by the window after this view became or stopped being its first
    // responder (the window already names the new one).
    virtual void didBecomeFirstResponder() { }
    virtual void didResignFirstResponder() { }
    bool isFirstResponder() const;
    virtual void insertText(const std::string&) { }
    virtual void deleteBackward() { }

    // Frame observation: called after the frame, bounds, centre or transform changed.
    // Observers may add or remove observers (themselves included) while called; one
    // removed during a round is not called later in that round; one added is called
    // from the next change on.
    using FrameObserver = std::function<void(View&)>;
    uint64_t addFrameObserver(FrameObserver observer);
    void removeFrameObserver(uint64_t id);

    // The controller whose view this is (null for other views). It hears this view's
    // layout passes (viewWillLayoutSubviews, viewDidLayoutSubviews).
    std::shared_ptr<ViewController> owningViewController() const { return m_owningController.lock(); }

    // The text a user sees in this view (labels, buttons), for the test driver.
    virtual std::string visibleText() const { return {}; }
    // One line per view, indented two spaces per level: class, frame, text, hidden.
    std::string recursiveDescription() const;
    // The part of this view's dump line after its class and frame.
    virtual std::string debugDetails() const;

protected:
    explicit View(std::shared_ptr<Layer> layer = nullptr);
    // Makes a view of a subclass and gives it its frame.
    template <typename T, typename... Args>
    static std::shared_ptr<T> make(const Rect& frame, Args&&... args)
    {
        std::shared_ptr<T> view(new T(std::forward<Args>(args)...));
        view->linkSubviewsAddedInConstructor();
        view->setFrame(frame);
        return view;
    }

    virtual void boundsSizeDidChange(Size oldSize);
    LayoutAnchor anchor(LayoutAttribute attribute) { return LayoutAnchor(weak_from_this(), false, attribute); }
    void notifyFrameObservers();

private:
    friend class Window;
    friend class ViewController;
    void attach(const std::shared_ptr<View>& view, size_t index);
    void detachFromSuperview();
    void moveLayerToMatchOrder(View* view);
    void propagateWillMoveToWindow(Window* window);
    void propagateDidMoveToWindow();
    void resizeSubviews(Size oldSize);
    void writeDescription(std::string& out, int depth) const;
    // A constructor has no shared pointer to itself yet, so subviews it adds get
    // their superview link here, once make() holds the view.
    void linkSubviewsAddedInConstructor();

    std::shared_ptr<Layer> m_layer;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    std::unique_ptr<LayoutGuide> m_safeAreaGuide;
    EdgeInsets m_additionalSafeAreaInsets;
    std::weak_ptr<ViewController> m_owningController;
    ContentMode m_contentMode { ContentMode::ScaleToFill };
    std::optional<Color> m_tintColor;
    bool m_needsLayout { true };
    struct Observer {
        uint64_t id;
        std::shared_ptr<FrameObserver> callback;
    };
    std::vector<Observer> m_frameObservers;
    uint64_t m_nextObserverId { 1 };
};

} // namespace tov
