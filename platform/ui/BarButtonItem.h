#pragma once

// A button for a navigation bar (or any bar): a text, an image, one of the
// platform's system items (Done, Cancel, Edit, Save, Add, Trash, Action, Close,
// spaces) or a custom view, in the plain or the bold done style, with an action.
// The bar that shows the item asks it for its view (a system button, or the custom
// view) and hears its changes through one change handler, called after each change
// (the handler may change the item again). Main thread only; bars and navigation
// items hold their items; targets are held weakly.

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class Button;

enum class BarButtonSystemItem { Done,
    Cancel,
    Edit,
    Save,
    Add,
    Trash,
    Action,
    Close,
    FlexibleSpace,
    FixedSpace };

enum class BarButtonItemStyle { Plain,
    Done };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    static std::shared_ptr<BarButtonItem> createWithTitle(const std::string& title,
        BarButtonItemStyle style = BarButtonItemStyle::Plain, Action action = {});
    static std::shared_ptr<BarButtonItem> createWithImage(std::shared_ptr<Image> image,
        BarButtonItemStyle style = BarButtonItemStyle::Plain, Action action = {});
    static std::shared_ptr<BarButtonItem> createWithSystemItem(BarButtonSystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> createWithCustomView(std::shared_ptr<View> view);

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    // Images are tinted unless this says they keep their own colours.
    ImageRenderingMode imageRenderingMode() const { return m_renderingMode; }
    void setImageRenderingMode(ImageRenderingMode mode);
    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle style);
    std::optional<BarButtonSystemItem> systemItem() const { return m_systemItem; }
    const std::shared_ptr<View>& customView() const { return m_customView; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    std::optional<Color> tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<Color> color);
    // The width of a fixed space (0 lets the bar choose).
    double width { 0 };
    int tag { 0 };
    std::string accessibilityIdentifier;

    void setAction(Action action) { m_action = std::move(action); }
    template <typename T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*method)(BarButtonItem&))
    {
        std::weak_ptr<T> weak = target;
        m_action = [weak, method](BarButtonItem& item) {
            if (auto t = weak.lock())
                ((*t).*method)(item);
        };
    }
    // Runs the action as a tap on the item does (nothing while disabled).
    void trigger();

    // The view that shows the item in its bar (made on first use; null for spaces).
    std::shared_ptr<View> view();
    // The view while a bar shows it, for anchoring popovers.
    std::shared_ptr<View> viewIfShown() const;
    bool isSpace() const;

    // The bar that shows the item sets this; called after every change.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    // The text of a system item ("Done", "Cancel"...) in the system's language
    // (SystemText), empty for glyph items.
    static std::string systemItemTitle(BarButtonSystemItem item);
    // The glyph of a system item drawn as a template image, null for text items.
    static std::shared_ptr<Image> systemItemImage(BarButtonSystemItem item);

private:
    BarButtonItem() = default;
    void changed();
    void updateButton();

    std::string m_title;
    std::shared_ptr<Image> m_image;
    ImageRenderingMode m_renderingMode { ImageRenderingMode::AlwaysTemplate };
    BarButtonItemStyle m_style { BarButtonItemStyle::Plain };
    std::optional<BarButtonSystemItem> m_systemItem;
    std::shared_ptr<View> m_customView;
    std::shared_ptr<Button> m_button;
    bool m_enabled { true };
    std::optional<Color> m_tintColor;
    Action m_action;
    std::function<void()> m_changed;
};

} // namespace tov
