/*
 * Installs layout rules on views and turns them into subview frames. Activation finds a host view
 * for a rule and marks the affected views for layout. A later call of layoutSubviewsOf gathers the
 * rules whose first view is a direct subview, reduces each to a Term on one axis, and lets
 * solveAxis choose that axis's start and length. Only the constraint lists kept by views are
 * searched, so an inactive rule has no effect. Rectangles are read again in every round, so a
 * subview pinned to a sibling follows it when it moves.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/LayoutGuide.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tov {

namespace {

View* itemView(const LayoutAnchor& anchor) { return anchor.view().get(); }

// The anchor's item as a rectangle in the coordinates of `space`.
Rect itemRect(const LayoutAnchor& anchor, View& space)
{
    View* view = itemView(anchor);
    const Rect local = anchor.isSafeArea() ? view->safeAreaLayoutGuide().layoutFrame() : view->bounds();
    // Bounds are already in the view's own coordinates, which are also the ones its subviews'
    // frames use, so a subview pinned to its superview needs no conversion.
    if (view == &space)
        return local;
    return view->convertRectToView(local, &space);
}

double attributeValue(const Rect& r, LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::Left:
        return r.minX();
    case LayoutAttribute::Right:
        return r.maxX();
    case LayoutAttribute::Top:
        return r.minY();
    case LayoutAttribute::Bottom:
        return r.maxY();
    case LayoutAttribute::CenterX:
        return r.midX();
    case LayoutAttribute::CenterY:
        return r.midY();
    case LayoutAttribute::Width:
        return r.width();
    case LayoutAttribute::Height:
        return r.height();
    }
    return 0;
}

// Attributes of one axis, indexed: lead edge, trail edge, centre, size.
enum Slot { Lead,
    Trail,
    Centre,
    Extent };

// Folds both axes into the same four slots, so that solveAxis can serve x and y alike; the caller
// has to keep horizontal and vertical terms apart.
Slot slotOf(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Top:
        return Lead;
    case LayoutAttribute::Right:
    case LayoutAttribute::Bottom:
        return Trail;
    case LayoutAttribute::CenterX:
    case LayoutAttribute::CenterY:
        return Centre;
    case LayoutAttribute::Width:
    case LayoutAttribute::Height:
        break;
    }
    return Extent;
}

// One constraint reduced to a target on one axis. The value already includes the multiplier, the
// second anchor and the constant.
struct Term {
    Slot slot;
    double value;
    double priority;
    LayoutRelation relation;
};

// Solves one axis: start and length, from the current ones and the terms.
void solveAxis(std::vector<Term> terms, double& start, double& length, double intrinsic)
{
    // Strongest first, so the equalities picked below are the strongest ones. The sort is stable,
    // so among equal priorities the earlier candidate wins.
    std::stable_sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) { return a.priority > b.priority; });
    std::optional<double> slots[4];
    double pickedPriority = kLayoutPriorityRequired;
    int picked = 0;
    for (const Term& t : terms) {
        // Two different slots fix an axis, so a third equality is ignored, as is a second one for
        // a slot already filled.
        if (t.relation != LayoutRelation::Equal || slots[t.slot] || picked == 2)
            continue;
        slots[t.slot] = t.value;
        // Ends as the weakest priority picked. With equalities at 1000 and 750, an inequality at
        // 750 still counts below and one at 500 is passed over.
        pickedPriority = std::min(pickedPriority, t.priority);
        ++picked;
    }
    // An axis that no constraint names keeps its current start and length, whatever the intrinsic
    // size. An axis with only inequalities goes on.
    if (picked == 0 && terms.empty())
        return;
    double len = length;
    // Without an explicit size, two picked points imply one: lead 10 and trail 110 give 100, and
    // so does lead 10 with centre 60, as twice the distance of 50. The intrinsic size is used only
    // when fewer points are known, and a negative one means there is none.
    if (slots[Extent])
        len = *slots[Extent];
    else if (slots[Lead] && slots[Trail])
        len = *slots[Trail] - *slots[Lead];
    else if (slots[Lead] && slots[Centre])
        len = 2 * (*slots[Centre] - *slots[Lead]);
    else if (slots[Trail] && slots[Centre])
        len = 2 * (*slots[Trail] - *slots[Centre]);
    else if (intrinsic >= 0)
        len = intrinsic;
    // Which point of the axis stays put when inequalities change the length.
    auto startFor = [&](double l) {
        if (slots[Lead])
            return *slots[Lead];
        // A centre of 60 with length 40 starts at 40; if an inequality raises the length to 50 the
        // start becomes 35 and the centre holds.
        if (slots[Centre])
            return *slots[Centre] - l / 2;
        if (slots[Trail])
            return *slots[Trail] - l;
        return start;
    };
    // Size inequalities come before the edge ones, because the start and the positions tested
    // later depend on the final length.
    for (const Term& t : terms) {
        if (t.relation == LayoutRelation::Equal || t.slot != Extent || (picked > 0 && t.priority < pickedPriority))
            continue;
        if (t.relation == LayoutRelation::GreaterThanOrEqual)
            len = std::max(len, t.value);
        else
            len = std::min(len, t.value);
    }
    // A trail edge that lies before the lead edge gives a negative length: lead 50 and trail 10
    // give -40, which becomes 0 with the start at 50.
    len = std::max(0.0, len);
    double s = startFor(len);
    // Edge and centre inequalities shift the item whole and leave its length alone. With s at 10
    // and a length of 100, a trail edge of at most 90 moves s to -10. Each test sees the shifts
    // made before it.
    for (const Term& t : terms) {
        if (t.relation == LayoutRelation::Equal || t.slot == Extent || (picked > 0 && t.priority < pickedPriority))
            continue;
        const double current = t.slot == Lead ? s : (t.slot == Trail ? s + len : s + len / 2);
        if ((t.relation == LayoutRelation::GreaterThanOrEqual && current < t.value)
            || (t.relation == LayoutRelation::LessThanOrEqual && current > t.value))
            s += t.value - current;
    }
    start = s;
    length = len;
}

}

std::shared_ptr<LayoutConstraint> LayoutConstraint::create(LayoutAnchor first, LayoutRelation relation,
    std::optional<LayoutAnchor> second, double multiplier, double constant)
{
    assert((!second || second->isDimension() == first.isDimension()) && "an edge can only be pinned to an edge and a size to a size");
    // Sizes are exempt from the axis check, so a width may be tied to a height, as for a fixed
    // aspect ratio.
    assert((!second || second->isHorizontal() == first.isHorizontal() || first.isDimension()) && "an x anchor can only be pinned to an x anchor");
    return std::shared_ptr<LayoutConstraint>(new LayoutConstraint(first, relation, std::move(second), multiplier, constant));
}

LayoutConstraint::LayoutConstraint(LayoutAnchor first, LayoutRelation relation, std::optional<LayoutAnchor> second,
    double multiplier, double constant)
    : m_first(std::move(first))
    , m_relation(relation)
    , m_second(std::move(second))
    , m_multiplier(multiplier)
    , m_constant(constant)
{
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& c : constraints)
        c->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& c : constraints)
        c->setActive(false);
}

// The superview is marked because its layout pass is the one that positions this view. Nothing
// happens once the first view is gone.
void LayoutConstraint::invalidate()
{
    if (auto view = m_first.view()) {
        if (auto parent = view->superview())
            parent->setNeedsLayout();
        view->setNeedsLayout();
    }
}

void LayoutConstraint::setConstant(double constant)
{
    m_constant = constant;
    invalidate();
}

void LayoutConstraint::setPriority(double priority)
{
    // Out-of-range priorities are pulled in: 0 becomes 1 and 1500 becomes 1000.
    m_priority = std::clamp(priority, 1.0, kLayoutPriorityRequired);
    invalidate();
}

void LayoutConstraint::setActive(bool active)
{
    // Keeps a constraint from being installed twice. The host is held weakly, so a constraint
    // whose host was destroyed reads as inactive and can be activated again.
    if (active == isActive())
        return;
    if (!active) {
        if (auto installed = m_installedOn.lock())
            installed->removeConstraint(shared_from_this());
        m_installedOn.reset();
        invalidate();
        return;
    }
    std::shared_ptr<View> first = m_first.view();
    assert(first && "a constraint's view is gone");
    // With no second anchor the constraint is installed on its own view.
    std::shared_ptr<View> host = first;
    if (m_second) {
        std::shared_ptr<View> second = m_second->view();
        assert(second && "a constraint's second view is gone");
        // The closest common ancestor of the two views.
        host = second;
        while (host && !first->isDescendantOf(host.get()))
            host = host->superview();
        assert(host && "constrained views must share an ancestor; add them to one tree first");
        // Where asserts are compiled out, views without a shared ancestor leave the constraint
        // inactive.
        if (!host)
            return;
    }
    // A safe-area anchor does not position its view, and layoutSubviewsOf skips such constraints,
    // so the view keeps its flag.
    if (!m_first.isSafeArea())
        first->translatesAutoresizingMaskIntoConstraints = false;
    m_installedOn = host;
    host->addConstraint(shared_from_this());
    invalidate();
}

void LayoutConstraint::layoutSubviewsOf(View& view)
{
    // Constraints that may position a subview live on the subview, on this view or
    // on an ancestor.
    std::vector<std::shared_ptr<LayoutConstraint>> candidates;
    for (std::shared_ptr<View> v = view.shared_from_this(); v; v = v->superview())
        candidates.insert(candidates.end(), v->constraints().begin(), v->constraints().end());
    for (const auto& sub : view.subviews())
        candidates.insert(candidates.end(), sub->constraints().begin(), sub->constraints().end());

    std::vector<std::pair<View*, std::vector<std::shared_ptr<LayoutConstraint>>>> positioned;
    for (const auto& sub : view.subviews()) {
        std::vector<std::shared_ptr<LayoutConstraint>> own;
        for (const auto& c : candidates) {
            // A constraint whose second view has gone is left out, because itemRect would have no
            // view to measure.
            if (!c->m_first.isSafeArea() && itemView(c->m_first) == sub.get()
                && (!c->m_second || c->m_second->view()))
                own.push_back(c);
        }
        if (!own.empty())
            positioned.emplace_back(sub.get(), std::move(own));
    }
    // Siblings pinned to each other settle after a few rounds.
    for (size_t round = 0; round <= positioned.size(); ++round) {
        bool changed = false;
        for (auto& [sub, list] : positioned) {
            std::vector<Term> horizontal, vertical;
            for (const auto& c : list) {
                double value = c->m_constant;
                // Measured in the superview's coordinates after any moves made earlier in this
                // round. A right edge at 100 with multiplier 1 and constant 8 gives 108.
                if (c->m_second)
                    value += c->m_multiplier * attributeValue(itemRect(*c->m_second, view), c->m_second->attribute());
                Term term { slotOf(c->m_first.attribute()), value, c->m_priority, c->m_relation };
                (c->m_first.isHorizontal() ? horizontal : vertical).push_back(term);
            }
            const Rect old = sub->frame();
            double x = old.minX(), w = old.width(), y = old.minY(), h = old.height();
            const Size intrinsic = sub->intrinsicContentSize();
            solveAxis(horizontal, x, w, intrinsic.width);
            solveAxis(vertical, y, h, intrinsic.height);
            const Rect next(x, y, w, h);
            // The tolerance keeps rounding noise from counting as a change and using up further
            // rounds.
            auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
            if (!near(next.minX(), old.minX()) || !near(next.minY(), old.minY()) || !near(w, old.width())
                || !near(h, old.height())) {
                // Setting bounds and centre instead of the frame lets the subview's bounds origin
                // be passed through unchanged.
                sub->setBounds(Rect(sub->bounds().origin, Size { w, h }));
                sub->setCenter({ x + w / 2, y + h / 2 });
                changed = true;
            }
        }
        if (!changed)
            break;
    }
}

} // namespace tov
