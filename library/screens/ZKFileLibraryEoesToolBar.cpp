/*
 * Builds a row of equally wide buttons from a fixed table and moves the whole row in and out with
 * an animation. create() fills m_buttons, hooks each touch to m_onTool and leaves the bar hidden,
 * so nothing shows until slide(true) is called. The table's order, the button array and the Tool
 * enum share one index, which is how a touched button finds its Tool. m_shown records the latest
 * direction asked for, and a finished animation checks it before touching the bar.
 */
#include "library/screens/ZKFileLibraryEoesToolBar.h"

#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/ui/ZKOSImageTitleCataSpacing.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/Label.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// The title does three jobs: localization key, fallback text and accessibility identifier.
// Rewording it therefore changes the lookup and the identifier too.
struct ToolLook {
    const char* title;
    // Base name of the image; create() appends "_disable" to get the one for the disabled state.
    const char* image;
};

// In column order.
constexpr ToolLook kTools[] = {
    { "Share", "zkos_eoes_tool_share" },
    { "Move To", "zkos_eoes_move" },
    { "Compress", "zkos_eoes_compress" },
    { "Delete", "zkos_eoes_delete" },
    { "Save", "zkos_eoes_tool_savephoto" },
    { "Copy", "zkos_eoes_tool_savephoto" },
};

}

std::shared_ptr<ZKFileLibraryEoesToolBar> ZKFileLibraryEoesToolBar::create(double width, std::function<void(Tool)> onTool)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesToolBar::create");
    auto bar = tov::View::make<ZKFileLibraryEoesToolBar>(tov::Rect { 0, 0, width, kHeight });
    bar->accessibilityIdentifier = "BottomToolView";
    bar->setBackgroundColor(tov::SystemColor::systemBackground());
    bar->autoresizingMask = tov::AutoresizingFlexibleWidth;
    bar->m_onTool = std::move(onTool);
    // The bar owns its buttons and they own their actions, so a strong capture would form a cycle.
    std::weak_ptr<ZKFileLibraryEoesToolBar> weak = bar;
    // A width of 390 over six buttons gives columns of 65, so index 2 starts at x 130.
    const double column = width / static_cast<double>(bar->m_buttons.size());
    for (size_t index = 0; index < bar->m_buttons.size(); ++index) {
        auto button = tov::Button::create();
        const std::string image(kTools[index].image);
        button->setImage(tov::ImageResources::named(image), tov::ControlStateNormal);
        button->setImage(tov::ImageResources::named(image + "_disable"), tov::ControlStateDisabled);
        button->setTitle(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(kTools[index].title, kTools[index].title), tov::ControlStateNormal);
        button->setTitleColor(tov::SystemColor::label(), tov::ControlStateNormal);
        button->setTitleColor(tov::SystemColor::systemGray(), tov::ControlStateDisabled);
        button->titleLabel()->setFont(tov::Font::systemFont(11));
        button->accessibilityIdentifier = kTools[index].title;
        button->addAction(
            [weak, tool = static_cast<Tool>(index)](tov::Control&) {
                auto self = weak.lock();
                if (self && self->m_onTool)
                    self->m_onTool(tool);
            },
            tov::ControlEventTouchUpInside);
        bar->addSubview(button);
        button->setFrame({ column * static_cast<double>(index), 4, column, kHeight - 8 });
        button->autoresizingMask = tov::AutoresizingFlexibleLeftMargin | tov::AutoresizingFlexibleRightMargin | tov::AutoresizingFlexibleWidth;
        ZKOSImageTitleCataSpacing::layoutButtonWithEdgeInsetsStyleImageTitleSpace(*button, 0, 0);
        bar->m_buttons[index] = std::move(button);
    }
    bar->setHidden(true);
    return bar;
}

void ZKFileLibraryEoesToolBar::updateButtonStates(bool anySelected, bool canSave)
{
    // The loop enables Save as well; the line after it then narrows Save, so the order matters.
    for (const auto& button : m_buttons)
        button->setEnabled(anySelected);
    button(Tool::Save)->setEnabled(anySelected && canSave);
}

void ZKFileLibraryEoesToolBar::slide(bool show, double width, double bottom)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesToolBar::slide");
    m_shown = show;
    const tov::Rect out { 0, bottom, width, kHeight };
    // With bottom at 800 and a height of 60, the bar rests at y 740 when in and at y 800 when out.
    const tov::Rect in { 0, bottom - kHeight, width, kHeight };
    setFrame(show ? out : in);
    setAlpha(show ? 0 : 1);
    setHidden(false);
    std::weak_ptr<ZKFileLibraryEoesToolBar> weak = std::static_pointer_cast<ZKFileLibraryEoesToolBar>(shared_from_this());
    tov::ViewAnimation::animate(
        kSlideDuration,
        [weak, show, in, out] {
            if (auto bar = weak.lock()) {
                bar->setFrame(show ? in : out);
                bar->setAlpha(show ? 1 : 0);
            }
        },
        [weak, show, in](bool) {
            auto bar = weak.lock();
            // If slide(false) is followed by slide(true) before it ends, the first completion
            // finds m_shown true and must not hide the bar again.
            if (!bar || bar->m_shown != show)
                return;
            if (show)
                bar->setFrame(in);
            bar->setHidden(!show);
        });
}
