/*
 * Lays out a list of views in a row or column. The list m_arranged is kept apart from the
 * subviews: inserting a view also makes it a subview, and a subview that leaves is dropped from
 * the list. layoutSubviews takes the views that are not hidden, finds their sizes along the axis
 * from the distribution, then their positions, then their place across it from the alignment.
 * intrinsicContentSize adds up the same natural sizes. Changes to the list or the settings made
 * through the methods here ask for a new layout.
 */
#include "platform/ui/StackView.h"

#include <algorithm>
#include <numeric>

namespace tov {

std::shared_ptr<StackView> StackView::create(const std::vector<std::shared_ptr<View>>& arrangedSubviews, const Rect& frame)
{
    auto stack = make<StackView>(frame);
    for (const auto& view : arrangedSubviews)
        stack->addArrangedSubview(view);
    return stack;
}

void StackView::addArrangedSubview(const std::shared_ptr<View>& view)
{
    // For a view that is already arranged this index is one too high once the view is taken out;
    // the insert clamps it.
    insertArrangedSubview(view, m_arranged.size());
}

void StackView::insertArrangedSubview(const std::shared_ptr<View>& view, size_t index)
{
    // Taking the view out first makes a second insert a move, not a duplicate. The index then
    // counts in the list without it: in A, B, C, inserting A at 2 gives B, C, A.
    m_arranged.erase(std::remove(m_arranged.begin(), m_arranged.end(), view), m_arranged.end());
    index = std::min(index, m_arranged.size());
    m_arranged.insert(m_arranged.begin() + static_cast<std::ptrdiff_t>(index), view);
    if (view->superview().get() != this)
        addSubview(view);
    setNeedsLayout();
}

// Takes the view out of the arrangement only; it remains a subview and keeps its last frame until
// something else changes it.
void StackView::removeArrangedSubview(const View* view)
{
    m_arranged.erase(std::remove_if(m_arranged.begin(), m_arranged.end(), [&](auto& v) { return v.get() == view; }),
        m_arranged.end());
    setNeedsLayout();
}

void StackView::willRemoveSubview(View* view)
{
    // A view taken out of the stack is no longer arranged.
    removeArrangedSubview(view);
}

void StackView::setAxis(LayoutConstraintAxis axis)
{
    m_axis = axis;
    setNeedsLayout();
}

void StackView::setSpacing(double spacing)
{
    m_spacing = spacing;
    setNeedsLayout();
}

void StackView::setDistribution(StackViewDistribution distribution)
{
    m_distribution = distribution;
    setNeedsLayout();
}

void StackView::setAlignment(StackViewAlignment alignment)
{
    m_alignment = alignment;
    setNeedsLayout();
}

// Decides width and height separately, so a view may have an intrinsic height and take its width
// from its frame. layoutSubviews sets those frames, so for such a view the result follows from the
// last layout.
Size StackView::naturalSize(const View& view) const
{
    const Size intrinsic = view.intrinsicContentSize();
    const Size frame = view.frame().size;
    return { intrinsic.width != kNoIntrinsicMetric ? intrinsic.width : frame.width,
        intrinsic.height != kNoIntrinsicMetric ? intrinsic.height : frame.height };
}

// Hidden views take up neither room nor a gap, but keep their place in the list for when they are
// shown again.
std::vector<std::shared_ptr<View>> StackView::visibleArranged() const
{
    std::vector<std::shared_ptr<View>> out;
    for (const auto& v : m_arranged)
        if (!v->isHidden())
            out.push_back(v);
    return out;
}

void StackView::layoutSubviews()
{
    const bool horizontal = m_axis == LayoutConstraintAxis::Horizontal;
    Rect area = bounds();
    // Margins that would leave a null rectangle are ignored, and the full bounds are used.
    if (isLayoutMarginsRelativeArrangement && !area.inset(layoutMargins).isNull())
        area = area.inset(layoutMargins);
    const auto views = visibleArranged();
    const size_t n = views.size();
    // Must come before the sums below: n - 1 is unsigned and would wrap around, and front() and
    // back() need an element.
    if (n == 0) {
        View::layoutSubviews();
        return;
    }
    const double available = horizontal ? area.width() : area.height();
    const double cross = horizontal ? area.height() : area.width();
    std::vector<double> natural(n), naturalCross(n);
    std::vector<bool> intrinsicAlongAxis(n);
    for (size_t i = 0; i < n; ++i) {
        const Size s = naturalSize(*views[i]);
        const Size intrinsic = views[i]->intrinsicContentSize();
        natural[i] = horizontal ? s.width : s.height;
        naturalCross[i] = horizontal ? s.height : s.width;
        intrinsicAlongAxis[i] = (horizontal ? intrinsic.width : intrinsic.height) != kNoIntrinsicMetric;
    }
    const double gaps = m_spacing * static_cast<double>(n - 1);
    const double sum = std::accumulate(natural.begin(), natural.end(), 0.0);
    std::vector<double> sizes = natural;
    std::vector<double> positions(n);
    double gap = m_spacing;
    switch (m_distribution) {
    case StackViewDistribution::Fill: {
        // With 300 available, a spacing of 10 and natural sizes 50, 80 and 60, the gaps take 20
        // and 90 are left over. They go to the first view without an intrinsic size along the
        // axis, or to the last view if all have one.
        const double extra = available - gaps - sum;
        if (extra > 0) {
            auto it = std::find(intrinsicAlongAxis.begin(), intrinsicAlongAxis.end(), false);
            const size_t grow = it == intrinsicAlongAxis.end() ? n - 1 : static_cast<size_t>(it - intrinsicAlongAxis.begin());
            sizes[grow] += extra;
        } else if (extra < 0 && sum > 0) {
            // The shortage is shared in proportion to size. With 172 available the same views lack
            // 38, a fifth of their 190, and become 40, 64 and 48.
            for (size_t i = 0; i < n; ++i)
                sizes[i] = std::max(0.0, natural[i] + extra * natural[i] / sum);
        }
        break;
    }
    case StackViewDistribution::FillEqually:
        std::fill(sizes.begin(), sizes.end(), std::max(0.0, (available - gaps) / static_cast<double>(n)));
        break;
    case StackViewDistribution::FillProportionally:
        // Scales the views up or down by one factor to fill the room; if all natural sizes are
        // zero they get equal shares.
        for (size_t i = 0; i < n; ++i)
            sizes[i] = sum > 0 ? natural[i] * std::max(0.0, available - gaps) / sum : (available - gaps) / static_cast<double>(n);
        break;
    // Sizes stay natural and the gap grows: 300 less 190 over two gaps gives 55. It never falls
    // below m_spacing, so views that do not fit run past the end.
    case StackViewDistribution::EqualSpacing:
        if (n > 1)
            gap = std::max(m_spacing, (available - sum) / static_cast<double>(n - 1));
        break;
    // Sizes stay natural here as well; the positions are worked out after the switch.
    case StackViewDistribution::EqualCentering:
        break;
    }
    double position = horizontal ? area.minX() : area.minY();
    if (m_distribution == StackViewDistribution::EqualCentering && n > 1) {
        // Spaces the centres evenly, with the first and last view touching the ends. For 50, 80
        // and 60 in 300 the step is 122.5 and the centres are 25, 147.5 and 270, so the last view
        // ends at 300. A single view takes the other branch, which avoids dividing by zero.
        const double step = std::max(0.0, (available - natural.front() / 2 - natural.back() / 2) / static_cast<double>(n - 1));
        const double firstCenter = position + natural.front() / 2;
        for (size_t i = 0; i < n; ++i)
            positions[i] = firstCenter + step * static_cast<double>(i) - sizes[i] / 2;
    } else {
        for (size_t i = 0; i < n; ++i) {
            positions[i] = position;
            position += sizes[i] + gap;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        // Across the axis a view keeps its natural size, cut to the room there is, unless the
        // alignment is Fill. In a room of 60, a view of 40 gets an offset of 10 when centred and
        // 20 when trailing. Baselines are not measured: the first counts as leading, the last as
        // trailing.
        double c = std::min(naturalCross[i], cross);
        double offset = 0;
        switch (m_alignment) {
        case StackViewAlignment::Fill:
            c = cross;
            break;
        case StackViewAlignment::Leading:
        case StackViewAlignment::FirstBaseline:
            break;
        case StackViewAlignment::Center:
            offset = (cross - c) / 2;
            break;
        case StackViewAlignment::Trailing:
        case StackViewAlignment::LastBaseline:
            offset = cross - c;
            break;
        }
        if (horizontal)
            views[i]->setFrame(Rect(positions[i], area.minY() + offset, sizes[i], c));
        else
            views[i]->setFrame(Rect(area.minX() + offset, positions[i], c, sizes[i]));
    }
    // Runs last, when the arranged views already have their new frames.
    View::layoutSubviews();
}

// Adds the sizes along the axis and takes the largest across it. A row of 50 by 20 and 80 by 30
// with a spacing of 10 gives 140 by 30; margins of 8 on each side make it 156 by 46.
Size StackView::intrinsicContentSize() const
{
    const bool horizontal = m_axis == LayoutConstraintAxis::Horizontal;
    const auto views = visibleArranged();
    double along = 0, across = 0;
    for (const auto& v : views) {
        const Size s = naturalSize(*v);
        along += horizontal ? s.width : s.height;
        across = std::max(across, horizontal ? s.height : s.width);
    }
    if (!views.empty())
        along += m_spacing * static_cast<double>(views.size() - 1);
    if (isLayoutMarginsRelativeArrangement) {
        along += horizontal ? layoutMargins.left + layoutMargins.right : layoutMargins.top + layoutMargins.bottom;
        across += horizontal ? layoutMargins.top + layoutMargins.bottom : layoutMargins.left + layoutMargins.right;
    }
    return horizontal ? Size { along, across } : Size { across, along };
}

Size StackView::sizeThatFits(Size) const
{
    // The proposed size is ignored; the answer depends on the arranged views and settings alone.
    return intrinsicContentSize();
}

} // namespace tov
