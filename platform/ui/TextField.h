#pragma once

// A single line of editable text: placeholder, font, colour, alignment, border
// style, clear button, secure entry (shown as dots), keyboard kind and return key.
// A tap focuses it (first responder): it sends editing-did-begin, shows the
// simulated keyboard, takes keys (from the on-screen keyboard or the desktop) and
// sends editing-changed after each change, and editing-did-end when it loses focus.
// Keys are filtered by the keyboard kind (a number pad types digits only); text set
// by code or pasted is taken as it is, so whoever reads the field validates it.
// The return key asks the delegate, sends editing-did-end-on-exit and, when an
// action listens to that event, gives up focus. Editing happens at the end of the
// text. Main thread only; the delegate is held weakly (see TextFieldDelegate).

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/TextLayout.h"

#include <optional>

namespace tov {

enum class TextBorderStyle { None,
    Line,
    Bezel,
    RoundedRect };

enum class TextFieldViewMode { Never,
    WhileEditing,
    UnlessEditing,
    Always };

class TextField : public Control {
public:
    static std::shared_ptr<TextField> create(const Rect& frame = {});
    std::string className() const override { return "TextField"; }

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }

    const std::string& text() const { return m_text; }
    // Sends no events.
    void setText(const std::string& text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string& placeholder);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    bool adjustsFontSizeToFitWidth { false };
    double minimumFontSize { 0 };
    bool clearsOnBeginEditing { false };
    KeyboardType keyboardType { KeyboardType::Default };
    ReturnKeyType returnKeyType { ReturnKeyType::Default };

    bool isEditing() const { return m_editing; }
    // Inserts the pasteboard's text as it is (no keyboard filter).
    void paste();
    // Whether the keyboard kind lets a typed character through.
    static bool keyboardAccepts(KeyboardType type, const std::string& character);

    // Focus and typing.
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    // The rectangles of the text and of the clear button, in the bounds.
    virtual Rect textRectForBounds(const Rect& bounds) const;
    Rect clearButtonRectForBounds(const Rect& bounds) const;
    bool isClearButtonShown() const;
    // The font size the text is drawn at (after shrinking to fit).
    double effectiveFontSize() const;

    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;
    std::string visibleText() const override;
    std::string debugDetails() const override;

protected:
    friend class View;
    TextField();
    void endTracking(const Touch* touch, const Event* event) override;

private:
    std::string displayedText() const;
    // Applies a user's change after asking the delegate; false when refused.
    bool replace(TextRange range, const std::string& replacement);
    void clearTapped();
    void returnPressed();

    std::weak_ptr<TextFieldDelegate> m_delegate;
    std::string m_text;
    std::string m_placeholder;
    Font m_font;
    Color m_textColor;
    TextAlignment m_alignment { TextAlignment::Natural };
    TextBorderStyle m_borderStyle { TextBorderStyle::None };
    TextFieldViewMode m_clearButtonMode { TextFieldViewMode::Never };
    bool m_secure { false };
    bool m_editing { false };
    std::shared_ptr<Button> m_clearButton;
};

} // namespace tov
