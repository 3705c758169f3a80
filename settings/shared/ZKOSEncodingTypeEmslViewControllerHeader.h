#pragma once

// The top bar of the "More Settings" sheet, 50 points high: the grey "More Settings"
// text on the left (a button without an action), an empty centred title, the grey
// close symbol on the right and a hairline along the bottom. The close symbol asks
// the delegate to close. Laid out by frames inside the header's safe area. Made in
// code only. Main thread only; the sheet holds it, and it holds its delegate weakly.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "platform/ui/View.h"
#include "settings/shared/ZKOSEncodingTypeViewControllerEmslHeaderDelegate.h"

#include <memory>

class ZKOSEncodingTypeEmslViewControllerHeader : public tov::View {
public:
    static constexpr double kHeaderHeight = 50;
    // The close symbol's resource: a grey circle with a cross, in two tones.
    static constexpr const char* kCloseImageName = "xmark.circle.fill";

    static std::shared_ptr<ZKOSEncodingTypeEmslViewControllerHeader> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSEncodingTypeEmslViewControllerHeader"; }

    std::shared_ptr<ZKOSEncodingTypeViewControllerEmslHeaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKOSEncodingTypeViewControllerEmslHeaderDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<tov::StackView>& stackView() const { return m_stackView; }
    const std::shared_ptr<tov::Label>& title() const { return m_title; }
    const std::shared_ptr<tov::View>& separator() const { return m_separator; }
    const std::shared_ptr<tov::Button>& previousButton() const { return m_previousButton; }
    // The grey "More Settings" text: it reads as a caption and does nothing.
    const std::shared_ptr<tov::Button>& cancelButton();
    // The close symbol.
    const std::shared_ptr<tov::Button>& doneButton();

    // Each tells the delegate when there is one.
    void cancelButtonDidPress();
    void doneButtonDidPress();

    void layoutSubviews() override;

protected:
    friend class View;
    ZKOSEncodingTypeEmslViewControllerHeader();

private:
    std::weak_ptr<ZKOSEncodingTypeViewControllerEmslHeaderDelegate> m_delegate;
    std::shared_ptr<tov::StackView> m_stackView;
    std::shared_ptr<tov::Label> m_title;
    std::shared_ptr<tov::View> m_separator;
    std::shared_ptr<tov::Button> m_previousButton;
    std::shared_ptr<tov::Button> m_cancelButton;
    std::shared_ptr<tov::Button> m_doneButton;
};
