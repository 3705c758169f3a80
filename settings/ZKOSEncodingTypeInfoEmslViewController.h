#pragma once

// The "More Settings" sheet: a panel over a dimmed view of what opened it, titled
// "More Settings", that closes itself from its Cancel button (or a tap on the dim, or
// a drag down). So far it carries only that frame; its settings come with the
// settings screens. Made with create() and presented with the custom style; nothing
// is passed in and nothing comes back. Main thread only; its presenter holds it.

#include "platform/ui/BottomSheetView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class ZKOSEncodingTypeInfoEmslViewController : public tov::ViewController {
public:
    static std::shared_ptr<ZKOSEncodingTypeInfoEmslViewController> create();
    std::string className() const override { return "ZKOSEncodingTypeInfoEmslViewController"; }

    const std::shared_ptr<tov::BottomSheetView>& sheetPanel() const { return m_sheetPanel; }
    const std::shared_ptr<tov::Button>& cancelButton() const { return m_cancelButton; }
    // Slides the panel out, then ends the presentation.
    void close();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

protected:
    ZKOSEncodingTypeInfoEmslViewController() = default;

private:
    std::shared_ptr<tov::BottomSheetView> m_sheetPanel;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::Button> m_cancelButton;
    bool m_shown { false };
};
