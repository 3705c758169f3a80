#pragma once

#include <cstdint>

// What the screen that opened the custom-size dialog hears, on main; the dialog
// holds it weakly.
class ZKCustomDimensionEmslDialogDelegate {
public:
    virtual ~ZKCustomDimensionEmslDialogDelegate() = default;
    // An accepted size, before the dialog closes.
    virtual void customDimensionDialogDidAcceptSize(int32_t width, int32_t height) = 0;
    virtual void customDimensionDialogDidChangeFixAspectRatio(bool fixAspectRatio) = 0;
    // The dialog closed (accepted or cancelled); the screen may drop it here.
    virtual void customDimensionDialogDidClose() = 0;
};
