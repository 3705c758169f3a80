/*
 * Turns anchor pairs, or an anchor and a number, into constraints. The methods differ only in the
 * relation, multiplier and constant they pass to LayoutConstraint::create(), with this anchor as
 * the first side.
 */
#include "platform/ui/LayoutAnchor.h"

#include "platform/ui/LayoutConstraint.h"

namespace tov {

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double constant) const
{
    return LayoutConstraint::create(*this, LayoutRelation::Equal, other, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
    double constant) const
{
    return LayoutConstraint::create(*this, LayoutRelation::GreaterThanOrEqual, other, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& other,
    double constant) const
{
    return LayoutConstraint::create(*this, LayoutRelation::LessThanOrEqual, other, 1, constant);
}

// Chosen only when both numbers are given. A call with one number after the anchor takes the
// overload above, where that number is the constant and the multiplier is 1.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double multiplier,
    double constant) const
{
    return LayoutConstraint::create(*this, LayoutRelation::Equal, other, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double constant) const
{
    // With no second anchor the multiplier has nothing to scale, so 0 is passed and the constant
    // alone is the target.
    return LayoutConstraint::create(*this, LayoutRelation::Equal, std::nullopt, 0, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToConstant(double constant) const
{
    return LayoutConstraint::create(*this, LayoutRelation::GreaterThanOrEqual, std::nullopt, 0, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToConstant(double constant) const
{
    return LayoutConstraint::create(*this, LayoutRelation::LessThanOrEqual, std::nullopt, 0, constant);
}

} // namespace tov
