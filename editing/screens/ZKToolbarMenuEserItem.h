#pragma once

// One entry of a tool menu: a square icon over a title, on a coloured background
// while selected; a tap runs the action it was made with. Main thread only; the menu
// holds its items, the action's target is captured weakly by the caller.

#include "editing/screens/ZKVideoToolEserInfo.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace tov {
class ImageView;
class Label;
}

class ZKToolbarMenuEserItem final : public tov::View {
public:
    static std::shared_ptr<ZKToolbarMenuEserItem> create(const tov::Rect& frame, tov::GestureRecognizer::Action action,
        std::shared_ptr<ZKVideoToolEserInfo> toolInfo);
    std::string className() const override { return "ZKToolbarMenuEserItem"; }

    const std::shared_ptr<tov::ImageView>& iconView() const { return m_iconView; }
    const std::shared_ptr<tov::Label>& titleLabel() const { return m_titleLabel; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    tov::ContentMode iconImageContentMode() const { return m_iconImageContentMode; }
    void setIconImageContentMode(tov::ContentMode mode);
    // Cyan at alpha 0.2 when none was given.
    std::optional<tov::Color> selectedBgColor;
    const std::shared_ptr<ZKVideoToolEserInfo>& toolInfo() const { return m_toolInfo; }
    void setToolInfo(std::shared_ptr<ZKVideoToolEserInfo> info);
    std::string title() const;
    void setTitle(const std::string& title);
    std::shared_ptr<tov::Image> iconImage() const;
    void setIconImage(std::shared_ptr<tov::Image> image);

private:
    friend class tov::View;
    ZKToolbarMenuEserItem() = default;
    void build();

    std::shared_ptr<tov::ImageView> m_iconView;
    std::shared_ptr<tov::Label> m_titleLabel;
    bool m_selected { false };
    tov::ContentMode m_iconImageContentMode { tov::ContentMode::ScaleAspectFill };
    std::shared_ptr<ZKVideoToolEserInfo> m_toolInfo;
};
