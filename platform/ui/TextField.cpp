/*
 * Edits and draws one line of UTF-8 text held in m_text. A tap inside asks for focus; the
 * did-become and did-resign hooks then switch m_editing, update the keyboard and tell the delegate
 * before the control's listeners. Typing, deleting and pasting go through replace(), which asks
 * the delegate, changes the text and sends editing-changed, while setText() and the clear button
 * change the text directly. Layout places the clear button, and drawing works out text rectangle,
 * font size and caret afresh from the current state.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// The platform's metrics: 17-point text, 7 points in from a rounded border, a
// 19-point clear button 5 points from the right edge, a 2-point caret.
constexpr double kDefaultFontSize = 17;
constexpr double kTextInset = 7;
constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 5;
constexpr double kCaretWidth = 2;
constexpr double kRoundedCornerRadius = 5;
const char* const kSecureDot = "\xE2\x80\xA2";
const Color kPlaceholderColor(60.0 / 255, 60.0 / 255, 67.0 / 255, 0.3);
const Color kBorderGrey(0.8, 0.8, 0.8);

// The length of the UTF-8 sequence starting with this byte.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    // A stray continuation byte or an invalid lead counts as one byte, so loops stepping by this
    // length keep moving forward.
    return 1;
}

// Counts code points by hopping from lead byte to lead byte: "aé" is 3 bytes, the index goes 0, 1,
// 3 and the count is 2. A sequence cut off at the end still counts as one.
size_t characterCount(const std::string& text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += sequenceLength(static_cast<unsigned char>(text[i])))
        ++count;
    return count;
}

}

std::shared_ptr<TextField> TextField::create(const Rect& frame)
{
    return make<TextField>(frame);
}

TextField::TextField()
    : m_font(Font::systemFont(kDefaultFontSize))
    , m_textColor(SystemColor::label())
{
    // Text position and fitted size depend on the bounds, so a resize needs a new drawing rather
    // than a stretched one.
    setContentMode(ContentMode::Redraw);
}

void TextField::setText(const std::string& text)
{
    m_text = text;
    // Layout is needed as well as drawing because the clear button comes and goes with the text
    // being empty or not.
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& placeholder)
{
    m_placeholder = placeholder;
    setNeedsDisplay();
}

void TextField::setFont(const Font& font)
{
    m_font = font;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    // The default fill is put in only where the background is fully transparent, so a colour
    // already set is kept. Changing to another style later does not take the fill away.
    if (style == TextBorderStyle::RoundedRect && backgroundColor().alphaComponent() == 0)
        setBackgroundColor(SystemColor::systemBackground());
    layer()->setCornerRadius(style == TextBorderStyle::RoundedRect ? kRoundedCornerRadius : 0);
    // Line and Bezel come out the same here: square corners and a 1-point black border.
    // RoundedRect gets half a point of grey.
    layer()->setBorderWidth(style == TextBorderStyle::None ? 0 : (style == TextBorderStyle::RoundedRect ? 0.5 : 1));
    layer()->setBorderColor(style == TextBorderStyle::RoundedRect ? kBorderGrey : Color::black());
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    m_clearButtonMode = mode;
    setNeedsLayout();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    setNeedsDisplay();
}

// Judges one UTF-8 character by itself, without looking at the text so far, so a decimal pad lets
// through a second separator. Characters of several bytes fail both tests below and pass only for
// the Default and NamePhonePad kinds.
bool TextField::keyboardAccepts(KeyboardType type, const std::string& c)
{
    const bool digit = c.size() == 1 && c[0] >= '0' && c[0] <= '9';
    const bool ascii = c.size() == 1 && c[0] >= 0x20 && c[0] < 0x7F;
    switch (type) {
    case KeyboardType::NumberPad:
        return digit;
    case KeyboardType::DecimalPad:
        return digit || c == "." || c == ",";
    case KeyboardType::PhonePad:
        return digit || c == "*" || c == "#" || c == "+";
    case KeyboardType::ASCIICapable:
    case KeyboardType::NumbersAndPunctuation:
    case KeyboardType::URL:
    case KeyboardType::EmailAddress:
        return ascii;
    case KeyboardType::Default:
    case KeyboardType::NamePhonePad:
        return true;
    }
    return true;
}

// Focus.

bool TextField::becomeFirstResponder()
{
    // A field that already has focus answers true without asking the delegate again.
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    // The delegate may drop the last outside reference to the field during the call; this one
    // keeps it alive until the method returns.
    std::shared_ptr<View> keep = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this))
        return false;
    return View::becomeFirstResponder();
}

// The delegate can refuse, in which case the field keeps its focus and the caller gets false. A
// field without focus answers true unasked.
bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    std::shared_ptr<View> keep = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this))
        return false;
    return View::resignFirstResponder();
}

void TextField::didBecomeFirstResponder()
{
    std::shared_ptr<View> keep = shared_from_this();
    // Set before anyone is told, so the keyboard, the delegate and the listeners already find the
    // field editing.
    m_editing = true;
    // Clearing comes before the delegate's did-begin call, so text the delegate sets there
    // survives. This clearing neither asks the delegate nor sends editing-changed.
    if (clearsOnBeginEditing)
        m_text.clear();
    setNeedsLayout();
    setNeedsDisplay();
    if (Window* w = window())
        Keyboard::shared().update(*w);
    if (auto d = delegate())
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
}

void TextField::didResignFirstResponder()
{
    std::shared_ptr<View> keep = shared_from_this();
    m_editing = false;
    setNeedsLayout();
    setNeedsDisplay();
    if (Window* w = window())
        Keyboard::shared().update(*w);
    if (auto d = delegate())
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
}

void TextField::endTracking(const Touch* touch, const Event*)
{
    // Only a lift inside the bounds focuses the field; sliding off before lifting does nothing.
    if (touch && bounds().contains(touch->locationInView(this)))
        becomeFirstResponder();
}

// Typing.

bool TextField::replace(TextRange range, const std::string& replacement)
{
    std::shared_ptr<View> keep = shared_from_this();
    // The location is clamped first so that the unsigned subtraction below cannot wrap. With 3
    // bytes of text, a range at 5 of length 2 becomes location 3, length 0, which appends.
    range.location = std::min(range.location, m_text.size());
    range.length = std::min(range.length, m_text.size() - range.location);
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement))
        return false;
    m_text.replace(range.location, range.length, replacement);
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

// Cuts the input into characters and gathers the accepted ones into runs, so the delegate is asked
// once per run. "ab\ncd" appends "ab", presses return, then appends "cd" if the field still has
// focus. On a number pad "1a2" appends "12".
void TextField::insertText(const std::string& text)
{
    std::shared_ptr<View> keep = shared_from_this();
    std::string accepted;
    for (size_t i = 0; i < text.size();) {
        // The length is capped at what is left, for a sequence cut off at the end of the input.
        const size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string c = text.substr(i, n);
        i += n;
        if (c == "\n" || c == "\r") {
            // Text typed before the return must be in the field before the delegate and listeners
            // hear of the return.
            if (!accepted.empty())
                replace({ m_text.size(), 0 }, accepted);
            accepted.clear();
            returnPressed();
            // Return may have moved the focus away, and the rest of the input is then dropped.
            if (!isFirstResponder())
                return;
            continue;
        }
        if (keyboardAccepts(keyboardType, c))
            accepted += c;
    }
    if (!accepted.empty())
        replace({ m_text.size(), 0 }, accepted);
}

void TextField::deleteBackward()
{
    if (m_text.empty())
        return;
    // Steps back over continuation bytes to the lead byte, so a whole code point goes at once. In
    // "aé" the start moves from 2 to 1 and 2 bytes are removed.
    size_t start = m_text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(m_text[start]) & 0xC0) == 0x80)
        --start;
    replace({ start, m_text.size() - start }, "");
}

void TextField::paste()
{
    auto text = Pasteboard::general().string();
    // An empty pasteboard neither asks the delegate nor sends an event.
    if (!text || text->empty())
        return;
    replace({ m_text.size(), 0 }, *text);
}

void TextField::clearTapped()
{
    std::shared_ptr<View> keep = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this))
        return;
    // The text is cleared even if focus is refused. Gaining focus can itself empty the text,
    // through clearsOnBeginEditing or the delegate, which is why emptiness is tested afterwards.
    if (!isFirstResponder())
        becomeFirstResponder();
    if (m_text.empty())
        return;
    m_text.clear();
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::returnPressed()
{
    std::shared_ptr<View> keep = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this))
        return;
    // Read before sending, since an action may add or remove listeners while it runs. A listener
    // for the primary action alone does not make the field give up focus.
    const bool listened = allControlEvents() & ControlEventEditingDidEndOnExit;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit | ControlEventPrimaryActionTriggered);
    if (listened)
        resignFirstResponder();
}

// Geometry and drawing.

bool TextField::isClearButtonShown() const
{
    switch (m_clearButtonMode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return m_editing && !m_text.empty();
    case TextFieldViewMode::UnlessEditing:
        return !m_editing && !m_text.empty();
    case TextFieldViewMode::Always:
        return !m_text.empty();
    }
    return false;
}

// In bounds of 200 by 30 at the origin the button sits at x 176 (200 - 5 - 19) and y 5.5 (15 -
// 9.5).
Rect TextField::clearButtonRectForBounds(const Rect& b) const
{
    return Rect(b.maxX() - kClearButtonMargin - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize);
}

// In bounds 200 wide with a rounded border the text runs from 7 to 193, or to 171 (176 - 5) when
// the clear button shows. The width stops at 0 in a field too narrow for both.
Rect TextField::textRectForBounds(const Rect& b) const
{
    const double inset = m_borderStyle == TextBorderStyle::None ? 0 : kTextInset;
    double right = b.maxX() - inset;
    if (isClearButtonShown())
        right = clearButtonRectForBounds(b).minX() - kClearButtonMargin;
    return Rect(b.minX() + inset, b.minY(), std::max(0.0, right - b.minX() - inset), b.height());
}

void TextField::layoutSubviews()
{
    if (isClearButtonShown()) {
        // The button is made the first time it is needed, then hidden and shown again rather than
        // rebuilt.
        if (!m_clearButton) {
            m_clearButton = Button::buttonWithType(ButtonType::Close);
            m_clearButton->setTintColor(SystemColor::systemGray());
            m_clearButton->accessibilityLabel = "Clear text";
            // The field owns the button and the button owns this action, so a strong pointer here
            // would keep the field alive for ever.
            std::weak_ptr<View> weak = weak_from_this();
            m_clearButton->addAction(
                [weak](Control&) {
                    if (auto self = std::static_pointer_cast<TextField>(weak.lock()))
                        self->clearTapped();
                },
                ControlEventTouchUpInside);
            addSubview(m_clearButton);
        }
        m_clearButton->setHidden(false);
        m_clearButton->setFrame(clearButtonRectForBounds(bounds()));
    } else if (m_clearButton) {
        m_clearButton->setHidden(true);
    }
    View::layoutSubviews();
}

std::string TextField::displayedText() const
{
    if (!m_secure)
        return m_text;
    std::string dots;
    for (size_t i = characterCount(m_text); i > 0; --i)
        dots += kSecureDot;
    return dots;
}

// Tries sizes from the font's own downwards in half points until the text fits on one line: 17,
// 16.5, 16 and so on. If none fits, the minimum is returned and drawing clips the text.
double TextField::effectiveFontSize() const
{
    const double size = m_font.pointSize();
    if (!adjustsFontSizeToFitWidth || m_text.empty())
        return size;
    const double width = textRectForBounds(bounds()).width();
    // With minimumFontSize left at 0 the minimum equals the full size, so nothing shrinks. A
    // minimum above the font size is brought down to it.
    const double minimum = std::clamp(minimumFontSize > 0 ? minimumFontSize : size, 1.0, size);
    for (double s = size; s >= minimum; s -= 0.5) {
        TextLayout layout(AttributedString(displayedText()), m_font.withSize(s), m_textColor, 0, 1, LineBreakMode::Clip, TextAlignment::Left);
        if (layout.size().width <= width)
            return s;
    }
    return minimum;
}

Size TextField::intrinsicContentSize() const
{
    const std::string shown = m_text.empty() ? m_placeholder : displayedText();
    TextLayout layout(AttributedString(shown), m_font, m_textColor, 0, 1, LineBreakMode::Clip, TextAlignment::Left);
    const double inset = m_borderStyle == TextBorderStyle::None ? 0 : kTextInset;
    const double padding = m_borderStyle == TextBorderStyle::RoundedRect ? 8 : 0;
    return { layout.size().width + 2 * inset, std::ceil(m_font.lineHeight()) + padding };
}

uint64_t TextField::drawingFingerprint() const
{
    // The caret takes the tint, which comes from the superviews.
    return m_editing ? Fingerprint().add(tintColor()).value() : 0;
}

void TextField::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect area = textRectForBounds(bounds());
    const bool placeholder = m_text.empty();
    const std::string shown = placeholder ? m_placeholder : displayedText();
    const Font font = placeholder ? m_font : m_font.withSize(effectiveFontSize());
    TextLayout layout(AttributedString(shown), font, placeholder ? kPlaceholderColor : m_textColor, 0, 1, LineBreakMode::Clip,
        TextAlignment::Left);
    const Size size = layout.size();
    double x = area.minX();
    if (m_alignment == TextAlignment::Center)
        x = area.midX() - size.width / 2;
    else if (m_alignment == TextAlignment::Right)
        x = area.maxX() - size.width;
    // While editing, a text longer than the field shows its end, where typing goes.
    if (m_editing && !placeholder && size.width > area.width())
        x = area.maxX() - size.width - kCaretWidth;
    const double y = area.midY() - size.height / 2;
    context.saveGState();
    // Widened by the caret's width on both sides, so a caret standing at the edge of the text area
    // is not cut off.
    context.clipToRect(area.insetBy(-kCaretWidth, 0));
    if (!shown.empty())
        layout.draw(context.cairo(), { x, y });
    if (m_editing) {
        // The caret follows the text's right end. Text 300 wide in an area from 7 to 193 starts at
        // -109 (193 - 300 - 2), putting the caret at 191, just inside. With no text it stands by
        // the area, not by the placeholder.
        const double caretX = placeholder ? (m_alignment == TextAlignment::Center ? area.midX() : area.minX()) : x + size.width;
        context.setFillColor(tintColor());
        context.fillRect(Rect(caretX, area.midY() - font.lineHeight() / 2, kCaretWidth, font.lineHeight()));
    }
    context.restoreGState();
}

// Secure text comes back as dots, but a placeholder is given as it is.
std::string TextField::visibleText() const
{
    return m_text.empty() ? m_placeholder : displayedText();
}

std::string TextField::debugDetails() const
{
    std::string out = View::debugDetails();
    if (m_editing)
        out += " editing";
    return out;
}

} // namespace tov
