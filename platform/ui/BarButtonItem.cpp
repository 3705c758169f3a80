/*
 * Keeps the state of one bar item and mirrors it into a system button that is built only when a
 * bar first asks for the view. The setters store their value and go through changed, which
 * refreshes the button and then tells the bar. A tap travels from the button through a weak
 * reference to trigger, which runs the action. Custom views are handed out as they are, and spaces
 * have no view at all.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/foundation/SystemText.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace tov {

namespace {

// Bar glyphs are drawn in a 24-point square, the platform's bar icon size.
constexpr double kGlyphSize = 24;
// Bar text is 17 points, bold in the done style.
constexpr double kBarTextSize = 17;

}

// The constructor is private, so make_shared cannot reach it and the factories use new. They fill
// the fields directly because no button or change handler exists yet to be told.
std::shared_ptr<BarButtonItem> BarButtonItem::createWithTitle(const std::string& title, BarButtonItemStyle style,
    Action action)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem());
    item->m_title = title;
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithImage(std::shared_ptr<Image> image, BarButtonItemStyle style,
    Action action)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem());
    item->m_image = std::move(image);
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithSystemItem(BarButtonSystemItem system, Action action)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem());
    item->m_systemItem = system;
    // At most one of these two is filled: text items get a title, glyph items an image, spaces
    // neither. The title is looked up once, here, so a later language change does not reach an
    // existing item.
    item->m_title = systemItemTitle(system);
    item->m_image = systemItemImage(system);
    if (system == BarButtonSystemItem::Done || system == BarButtonSystemItem::Save)
        item->m_style = BarButtonItemStyle::Done;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithCustomView(std::shared_ptr<View> view)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem());
    item->m_customView = std::move(view);
    return item;
}

std::string BarButtonItem::systemItemTitle(BarButtonSystemItem item)
{
    switch (item) {
    case BarButtonSystemItem::Done:
        return SystemText::localized("Done");
    case BarButtonSystemItem::Cancel:
        return SystemText::localized("Cancel");
    case BarButtonSystemItem::Edit:
        return SystemText::localized("Edit");
    case BarButtonSystemItem::Save:
        return SystemText::localized("Save");
    default:
        return {};
    }
}

std::shared_ptr<Image> BarButtonItem::systemItemImage(BarButtonSystemItem item)
{
    if (item != BarButtonSystemItem::Add && item != BarButtonSystemItem::Trash && item != BarButtonSystemItem::Action
        && item != BarButtonSystemItem::Close)
        return nullptr;
    auto bitmap = BitmapContext::create({ kGlyphSize, kGlyphSize }, Screen::main().scale());
    // A failed bitmap gives the same null as an item that has no glyph.
    if (bitmap.isError())
        return nullptr;
    cairo_t* cr = bitmap.value()->cairo();
    // Under the default template rendering only the coverage of the strokes matters, and the black
    // is replaced by the tint. With a mode that keeps the image's own colours the glyph would show
    // black.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (item) {
    case BarButtonSystemItem::Add:
        // The bars run from 4 to 20; the 2-point line with round caps adds 1 at each end, so the
        // ink covers 3 to 21 of the 24-point square.
        cairo_move_to(cr, 12, 4);
        cairo_line_to(cr, 12, 20);
        cairo_move_to(cr, 4, 12);
        cairo_line_to(cr, 20, 12);
        break;
    case BarButtonSystemItem::Close:
        cairo_move_to(cr, 6, 6);
        cairo_line_to(cr, 18, 18);
        cairo_move_to(cr, 18, 6);
        cairo_line_to(cr, 6, 18);
        break;
    case BarButtonSystemItem::Trash:
        // A lid with a handle over a tapering can with two ribs.
        cairo_move_to(cr, 4, 6);
        cairo_line_to(cr, 20, 6);
        cairo_move_to(cr, 9.5, 6);
        cairo_line_to(cr, 10, 3.5);
        cairo_line_to(cr, 14, 3.5);
        cairo_line_to(cr, 14.5, 6);
        cairo_move_to(cr, 6, 6);
        cairo_line_to(cr, 7.2, 21);
        cairo_line_to(cr, 16.8, 21);
        cairo_line_to(cr, 18, 6);
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 10.3, 17);
        cairo_move_to(cr, 14, 10);
        cairo_line_to(cr, 13.7, 17);
        break;
    default:
        // Action: a box open at the top with an arrow leaving it upwards.
        cairo_move_to(cr, 9, 9);
        cairo_line_to(cr, 5, 9);
        cairo_line_to(cr, 5, 21);
        cairo_line_to(cr, 19, 21);
        cairo_line_to(cr, 19, 9);
        cairo_line_to(cr, 15, 9);
        cairo_move_to(cr, 12, 15);
        cairo_line_to(cr, 12, 2.5);
        cairo_move_to(cr, 8.5, 6);
        cairo_line_to(cr, 12, 2.5);
        cairo_line_to(cr, 15.5, 6);
        break;
    }
    // Each move_to above began a separate subpath, so this one stroke paints all parts of the
    // glyph.
    cairo_stroke(cr);
    return bitmap.value()->makeImage();
}

bool BarButtonItem::isSpace() const
{
    // An item without a system item holds an empty optional, which equals neither value, so the
    // result is false.
    return m_systemItem == BarButtonSystemItem::FlexibleSpace || m_systemItem == BarButtonSystemItem::FixedSpace;
}

void BarButtonItem::setTitle(const std::string& title)
{
    m_title = title;
    changed();
}

void BarButtonItem::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    changed();
}

void BarButtonItem::setImageRenderingMode(ImageRenderingMode mode)
{
    m_renderingMode = mode;
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style)
{
    m_style = style;
    changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    changed();
}

void BarButtonItem::setTintColor(std::optional<Color> color)
{
    m_tintColor = color;
    changed();
}

// Runs after every set, even when the value is the same as before. The button is refreshed first
// so that the handler finds it with its new content and size.
void BarButtonItem::changed()
{
    updateButton();
    if (m_changed) {
        // The copy keeps the running function alive if the handler installs another one through
        // setChangeHandler.
        auto handler = m_changed;
        handler();
    }
}

void BarButtonItem::trigger()
{
    if (!m_enabled || !m_action)
        return;
    // The action may drop the last outside reference to this item or replace m_action, so both the
    // item and the function are held until the call returns.
    std::shared_ptr<BarButtonItem> keep = shared_from_this();
    Action action = m_action;
    action(*this);
}

std::shared_ptr<View> BarButtonItem::view()
{
    if (m_customView)
        return m_customView;
    if (isSpace())
        return nullptr;
    // accessibilityIdentifier is a plain field with no setter to report changes, so it is copied
    // again whenever the view is asked for.
    if (m_button)
        m_button->accessibilityIdentifier = accessibilityIdentifier;
    if (!m_button) {
        m_button = Button::buttonWithType(ButtonType::System);
        // The item owns the button and the button keeps this closure; a strong pointer here would
        // form a cycle and neither would be freed.
        std::weak_ptr<BarButtonItem> weak = weak_from_this();
        m_button->addAction(
            [weak](Control&) {
                if (auto item = weak.lock())
                    item->trigger();
            },
            ControlEventTouchUpInside);
        // Needs m_button to be set already, because updateButton returns at once without it.
        updateButton();
    }
    return m_button;
}

std::shared_ptr<View> BarButtonItem::viewIfShown() const
{
    // Never builds the button: an item whose view was not asked for yet gives null, as does one
    // whose view is in no window.
    std::shared_ptr<View> v = m_customView ? m_customView : std::static_pointer_cast<View>(m_button);
    return v && v->window() ? v : nullptr;
}

void BarButtonItem::updateButton()
{
    if (!m_button)
        return;
    const bool glyph = m_image != nullptr;
    // An image wins over the title, which then serves only as the accessibility label below.
    m_button->setTitle(glyph ? std::string() : m_title, ControlStateNormal);
    m_button->setImage(m_image, ControlStateNormal);
    m_button->imageView()->setRenderingMode(m_renderingMode);
    m_button->titleLabel()->setFont(
        m_style == BarButtonItemStyle::Done ? Font::boldSystemFont(kBarTextSize) : Font::systemFont(kBarTextSize));
    m_button->setTintColor(m_tintColor);
    m_button->setEnabled(m_enabled);
    m_button->accessibilityIdentifier = accessibilityIdentifier;
    m_button->accessibilityLabel = m_title;
    // Measures the button, so it has to follow the title, image and font.
    m_button->sizeToFit();
    Rect f = m_button->frame();
    // Bar buttons are at least 44 points wide, the platform's smallest touch target.
    f.size.width = std::max(f.size.width, glyph ? 44.0 : f.size.width);
    // The height is set to 44 whatever was measured, while the width minimum applies to glyphs
    // only: a glyph measured at 30 becomes 44 wide, a text of 30 stays 30.
    f.size.height = 44;
    m_button->setFrame(f);
}

} // namespace tov
