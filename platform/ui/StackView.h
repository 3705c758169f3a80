#pragma once

// Lays its arranged subviews out in a row or a column: along the axis by the
// distribution (fill, fill equally, fill proportionally, equal spacing, equal
// centering) with the spacing between them, across it by the alignment. Each view's
// natural size is its intrinsic content size, or its current frame size where it
// has none. Hidden arranged views take no room. With fill, room left over goes to
// the first view without an intrinsic size along the axis (else the last view), and
// missing room is taken from all in proportion.
// Main thread only; the stack holds its arranged views as subviews. FIXME: hiding
// an arranged view does not relayout the stack by itself; call setNeedsLayout.

#include "platform/ui/View.h"

#include <vector>

namespace tov {

enum class LayoutConstraintAxis { Horizontal,
    Vertical };

enum class StackViewDistribution { Fill,
    FillEqually,
    FillProportionally,
    EqualSpacing,
    EqualCentering };

enum class StackViewAlignment { Fill,
    Leading,
    Top = Leading,
    FirstBaseline,
    Center,
    Trailing,
    Bottom = Trailing,
    LastBaseline };

class StackView : public View {
public:
    static std::shared_ptr<StackView> create(const std::vector<std::shared_ptr<View>>& arrangedSubviews = {}, const Rect& frame = {});
    std::string className() const override { return "StackView"; }

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return m_arranged; }
    void addArrangedSubview(const std::shared_ptr<View>& view);
    void insertArrangedSubview(const std::shared_ptr<View>& view, size_t index);
    // Stops arranging the view; it stays a subview (remove it from the superview too
    // to take it away).
    void removeArrangedSubview(const View* view);

    LayoutConstraintAxis axis() const { return m_axis; }
    void setAxis(LayoutConstraintAxis axis);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    StackViewDistribution distribution() const { return m_distribution; }
    void setDistribution(StackViewDistribution distribution);
    StackViewAlignment alignment() const { return m_alignment; }
    void setAlignment(StackViewAlignment alignment);
    // Arranged views fill the bounds less these margins when the flag is on.
    EdgeInsets layoutMargins;
    bool isLayoutMarginsRelativeArrangement { false };

    void layoutSubviews() override;
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void willRemoveSubview(View* view) override;

protected:
    friend class View;
    StackView() = default;

private:
    Size naturalSize(const View& view) const;
    std::vector<std::shared_ptr<View>> visibleArranged() const;

    std::vector<std::shared_ptr<View>> m_arranged;
    LayoutConstraintAxis m_axis { LayoutConstraintAxis::Horizontal };
    double m_spacing { 0 };
    StackViewDistribution m_distribution { StackViewDistribution::Fill };
    StackViewAlignment m_alignment { StackViewAlignment::Fill };
};

} // namespace tov
