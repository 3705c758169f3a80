#pragma once

// A push button: a title (plain or attributed, with a colour), an image and a
// background image for each control state (normal, highlighted, selected, disabled
// and their combinations; a state without its own value uses the normal state's),
// laid out side by side in the bounds less the content insets, each moved by its own
// edge insets. System buttons take the tint colour for their title and image and fade
// while highlighted; the detail, info, add and close types draw their own glyph.
// Main thread only; made by create() or buttonWithType().

#include "platform/graphics/Image.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <optional>

namespace tov {

enum class ButtonType { Custom,
    System,
    DetailDisclosure,
    InfoLight,
    InfoDark,
    ContactAdd,
    Close };

class Button : public Control {
public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    // A custom button.
    static std::shared_ptr<Button> create(const Rect& frame = {});
    std::string className() const override { return "Button"; }

    ButtonType buttonType() const { return m_type; }

    void setTitle(const std::string& title, ControlStates state);
    std::string titleForState(ControlStates state) const;
    void setAttributedTitle(std::optional<AttributedString> title, ControlStates state);
    std::optional<AttributedString> attributedTitleForState(ControlStates state) const;
    void setTitleColor(std::optional<Color> color, ControlStates state);
    Color titleColorForState(ControlStates state) const;
    void setImage(std::shared_ptr<Image> image, ControlStates state);
    std::shared_ptr<Image> imageForState(ControlStates state) const;
    void setBackgroundImage(std::shared_ptr<Image> image, ControlStates state);
    std::shared_ptr<Image> backgroundImageForState(ControlStates state) const;

    // The values for the current state.
    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label and image view the button lays out (change their font or content
    // mode freely; their text and image follow the button's state).
    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(EdgeInsets insets);
    // A custom button dims its image while highlighted and greys it while disabled.
    bool adjustsImageWhenHighlighted { true };
    bool adjustsImageWhenDisabled { true };

    void layoutSubviews() override;
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;
    std::string visibleText() const override { return currentTitle(); }
    std::string debugDetails() const override;

protected:
    friend class View;
    explicit Button(ButtonType type);
    void stateDidChange() override;
    bool touchUpInsideIsPrimaryAction() const override { return true; }

private:
    template <typename T>
    static std::optional<T> lookup(const std::map<ControlStates, T>& values, ControlStates state);
    bool drawsGlyph() const;
    Size titleSize() const;
    Size imageSize() const;
    void updateContent();
    void applyStateContent();

    ButtonType m_type;
    std::shared_ptr<ImageView> m_backgroundView;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_titleLabel;
    std::map<ControlStates, std::string> m_titles;
    std::map<ControlStates, AttributedString> m_attributedTitles;
    std::map<ControlStates, Color> m_titleColors;
    std::map<ControlStates, std::shared_ptr<Image>> m_images;
    std::map<ControlStates, std::shared_ptr<Image>> m_backgroundImages;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
};

} // namespace tov
