#pragma once

// One edge, centre or dimension of a view or of a view's safe area, from which
// layout constraints are made: pin it to another anchor (plus a constant), or for a
// dimension also to a constant or to another dimension times a multiplier.
// A small value naming its view weakly; main thread only.

#include <memory>

namespace tov {

class LayoutConstraint;
class View;

enum class LayoutAttribute { Left,
    Right,
    Top,
    Bottom,
    CenterX,
    CenterY,
    Width,
    Height };

class LayoutAnchor {
public:
    LayoutAnchor(std::weak_ptr<View> view, bool safeArea, LayoutAttribute attribute)
        : m_view(std::move(view))
        , m_safeArea(safeArea)
        , m_attribute(attribute)
    {
    }

    std::shared_ptr<View> view() const { return m_view.lock(); }
    // True for an anchor of the view's safe-area guide.
    bool isSafeArea() const { return m_safeArea; }
    LayoutAttribute attribute() const { return m_attribute; }
    bool isDimension() const { return m_attribute == LayoutAttribute::Width || m_attribute == LayoutAttribute::Height; }
    bool isHorizontal() const
    {
        return m_attribute == LayoutAttribute::Left || m_attribute == LayoutAttribute::Right
            || m_attribute == LayoutAttribute::CenterX || m_attribute == LayoutAttribute::Width;
    }

    // The constraints are made inactive; set them active to install them.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutAnchor& other, double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutAnchor& other, double constant = 0) const;
    // Dimensions only.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double multiplier, double constant) const;
    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;

private:
    std::weak_ptr<View> m_view;
    bool m_safeArea;
    LayoutAttribute m_attribute;
};

} // namespace tov
