#pragma once

// What a preview controller tells its delegate; every method is optional. The editing
// mode is asked once per item on each reload and kept (nothing can be edited here,
// the answer is only there for callers to read back). Will and did dismiss come once
// per dismissal, however the screen is closed (Done or the presenter), on the main
// thread; the delegate may drop the controller inside them. Held weakly.

#include <cstdint>
#include <string>

namespace tov {

class PreviewController;

// Numbered as the platform numbers them.
enum class PreviewItemEditingMode {
    Disabled = 0,
    UpdateContents = 1,
    CreateCopy = 2,
};

class PreviewControllerDelegate {
public:
    virtual ~PreviewControllerDelegate() = default;

    virtual PreviewItemEditingMode previewControllerEditingModeForPreviewItem(PreviewController&, int64_t /*index*/, const std::string& /*item*/)
    {
        return PreviewItemEditingMode::Disabled;
    }
    virtual void previewControllerWillDismiss(PreviewController&) { }
    virtual void previewControllerDidDismiss(PreviewController&) { }
};

} // namespace tov
