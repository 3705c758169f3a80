/*
 * Makes reusable views that keep the reuse identifier given at creation, and adds that identifier
 * to the debug text unless it is empty.
 */
#include "platform/ui/CollectionReusableView.h"

namespace tov {

std::shared_ptr<CollectionReusableView> CollectionReusableView::create(const std::string& reuseIdentifier)
{
    return make<CollectionReusableView>({}, reuseIdentifier);
}

std::string CollectionReusableView::debugDetails() const
{
    std::string out = View::debugDetails();
    if (!m_reuseIdentifier.empty())
        out += " reuse=" + m_reuseIdentifier;
    return out;
}

} // namespace tov
