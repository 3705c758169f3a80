#pragma once

// The library screen's edit-mode tool bar: six equal columns (Share, Move To, Compress,
// Delete, Save, Copy), each an image above its title, greyed while it cannot act, and
// its slide in above the screen's bottom and out below it. Laid out in code. Main
// thread only; the screen holds the bar in its view, the bar holds its action block.

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

#include <array>
#include <functional>
#include <memory>

namespace tov {
class Button;
}

class ZKFileLibraryEoesToolBar : public tov::View {
public:
    enum class Tool { Share,
        Move,
        Compress,
        Delete,
        Save,
        Copy };
    static constexpr double kHeight = 60;
    static constexpr double kSlideDuration = 0.25;

    // A hidden bar as wide as width; a touch on a tool calls onTool with it.
    static std::shared_ptr<ZKFileLibraryEoesToolBar> create(double width, std::function<void(Tool)> onTool);
    std::string className() const override { return "ZKFileLibraryEoesToolBar"; }

    const std::shared_ptr<tov::Button>& button(Tool tool) const { return m_buttons[static_cast<size_t>(tool)]; }
    // Every tool needs a selection; Save also needs something it can save.
    void updateButtonStates(bool anySelected, bool canSave);
    // Slides in (fading in) to end at bottom, or out (fading out) below it; the bar is
    // hidden once out. A later slide decides where the bar ends.
    void slide(bool show, double width, double bottom);

protected:
    friend class tov::View;
    ZKFileLibraryEoesToolBar() = default;

private:
    // Main thread only.
    std::array<std::shared_ptr<tov::Button>, 6> m_buttons;
    std::function<void(Tool)> m_onTool;
    bool m_shown { false };
};
