#pragma once

// The rounded bezel of a progress HUD, which holds its indicator, labels and button.
// The HUD sizes the bezel from what it holds, so whenever something inside asks the
// bezel for a new layout (a label whose text changed while shown) the bezel hands the
// whole layout back to the HUD through contentLayout. Main thread only; its HUD holds it.

#include "platform/ui/View.h"

#include <functional>

namespace tov {

class ProgressHUDBezelView : public View {
public:
    static std::shared_ptr<ProgressHUDBezelView> create();
    std::string className() const override { return "ProgressHUDBezelView"; }

    // Lays out the bezel and its contents; set by the HUD.
    std::function<void()> contentLayout;

    void layoutSubviews() override;

protected:
    friend class View;
    ProgressHUDBezelView() = default;
};

} // namespace tov
