/*
 * Runs the base layout first, then contentLayout when one is set, on each layout pass.
 */
#include "platform/ui/ProgressHUDBezelView.h"

namespace tov {

std::shared_ptr<ProgressHUDBezelView> ProgressHUDBezelView::create()
{
    return make<ProgressHUDBezelView>(Rect {});
}

void ProgressHUDBezelView::layoutSubviews()
{
    View::layoutSubviews();
    if (contentLayout)
        contentLayout();
}

} // namespace tov
