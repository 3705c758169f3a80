#pragma once

// A layout rule: first = multiplier x second + constant (or first = constant), as an
// equality or an inequality, with a priority (1000 is required). Active constraints
// are installed in the closest common ancestor of their views and solved in the
// layout pass of the positioned view's superview: each axis takes its highest-
// priority equalities (two of edge, centre and size), a missing size comes from the
// intrinsic content size, and inequalities then clamp what they are not weaker
// than. This is not a general solver: cycles between siblings settle by repetition.
// Main thread only; the installed view holds the constraint.

#include "platform/ui/LayoutAnchor.h"

#include <memory>
#include <optional>
#include <vector>

namespace tov {

enum class LayoutRelation { Equal,
    LessThanOrEqual,
    GreaterThanOrEqual };

inline constexpr double kLayoutPriorityRequired = 1000;
inline constexpr double kLayoutPriorityDefaultHigh = 750;
inline constexpr double kLayoutPriorityDefaultLow = 250;

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    static std::shared_ptr<LayoutConstraint> create(LayoutAnchor first, LayoutRelation relation,
        std::optional<LayoutAnchor> second, double multiplier, double constant);
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    const LayoutAnchor& firstAnchor() const { return m_first; }
    const std::optional<LayoutAnchor>& secondAnchor() const { return m_second; }
    LayoutRelation relation() const { return m_relation; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    // Takes effect in the next layout pass.
    void setConstant(double constant);
    double priority() const { return m_priority; }
    void setPriority(double priority);
    bool isActive() const { return m_installedOn.lock() != nullptr; }
    void setActive(bool active);

    // The default layoutSubviews: positions the subviews that constraints name.
    static void layoutSubviewsOf(View& view);

private:
    LayoutConstraint(LayoutAnchor first, LayoutRelation relation, std::optional<LayoutAnchor> second, double multiplier,
        double constant);
    void invalidate();

    LayoutAnchor m_first;
    LayoutRelation m_relation;
    std::optional<LayoutAnchor> m_second;
    double m_multiplier;
    double m_constant;
    double m_priority { kLayoutPriorityRequired };
    std::weak_ptr<View> m_installedOn;
};

} // namespace tov
