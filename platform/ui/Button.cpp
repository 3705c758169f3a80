/*
 * Keeps one map per kind of content, keyed by control state, and shows the values for the current
 * state in a background view, an image view and a label. Each content setter and each state change
 * goes through updateContent, which fills the subviews at once and then asks for a layout and a
 * redraw. layoutSubviews fills them again, then measures image and title and places them as a row.
 * The glyph types draw their symbol in drawRect, in the title colour, as long as no image is set.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/SystemColor.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// The platform's button title font size.
constexpr double kTitleFontSize = 15;
// The detail, info, add and close glyphs are drawn in a circle this wide.
constexpr double kGlyphSize = 22;
// A highlighted system button fades its title and image to this alpha.
constexpr double kSystemHighlightAlpha = 0.2;
// A custom button's image while highlighted or disabled.
constexpr double kDimmedImageAlpha = 0.5;

}

// Glyph types start with a frame that fits their symbol; the custom and system types start empty
// and need a frame from the caller or a layout.
std::shared_ptr<Button> Button::buttonWithType(ButtonType type)
{
    auto button = make<Button>({}, type);
    if (button->drawsGlyph())
        button->setFrame(Rect(0, 0, kGlyphSize, kGlyphSize));
    return button;
}

std::shared_ptr<Button> Button::create(const Rect& frame)
{
    return make<Button>(frame, ButtonType::Custom);
}

Button::Button(ButtonType type)
    : m_type(type)
    , m_backgroundView(ImageView::create())
    , m_imageView(ImageView::create())
    , m_titleLabel(Label::create())
{
    // Touches should land on the button and not on the image views that cover it.
    m_backgroundView->userInteractionEnabled = false;
    m_imageView->userInteractionEnabled = false;
    m_titleLabel->setFont(Font::systemFont(kTitleFontSize));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_imageView->setContentMode(ContentMode::Center);
    // All three stay hidden until applyStateContent finds something to show in them.
    m_backgroundView->setHidden(true);
    m_imageView->setHidden(true);
    m_titleLabel->setHidden(true);
    // The order of adding is the stacking order: the background lies under the image and the
    // title.
    addSubview(m_backgroundView);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    // The glyph is placed from the bounds, so a change of size has to draw it again and not
    // stretch the old drawing.
    setContentMode(ContentMode::Redraw);
}

// Tries the exact combination first. With values for normal and selected only, selected +
// highlighted gives the selected value, while selected + disabled gives the normal one. An empty
// result means that not even a normal value exists, and each caller supplies its own default.
template <typename T>
std::optional<T> Button::lookup(const std::map<ControlStates, T>& values, ControlStates state)
{
    // The focused bit never selects a value of its own.
    state &= ~ControlStateFocused;
    if (auto it = values.find(state); it != values.end())
        return it->second;
    // Selected and highlighted together falls back to selected, then to normal.
    if ((state & ControlStateSelected) && (state & ControlStateHighlighted)) {
        if (auto it = values.find(ControlStateSelected); it != values.end())
            return it->second;
    }
    if (auto it = values.find(ControlStateNormal); it != values.end())
        return it->second;
    return std::nullopt;
}

void Button::setTitle(const std::string& title, ControlStates state)
{
    // An empty string counts as a value: set for highlighted, it hides the title in that state and
    // does not fall back to the normal one.
    m_titles[state] = title;
    updateContent();
}

std::string Button::titleForState(ControlStates state) const
{
    // An attributed title wins even when it is found by fallback: one set for normal beats a plain
    // title set for highlighted.
    if (auto attributed = lookup(m_attributedTitles, state))
        return attributed->string();
    return lookup(m_titles, state).value_or("");
}

void Button::setAttributedTitle(std::optional<AttributedString> title, ControlStates state)
{
    if (title)
        m_attributedTitles[state] = *title;
    else
        m_attributedTitles.erase(state);
    // After an erase the state falls back again, so the label may need another title.
    updateContent();
}

std::optional<AttributedString> Button::attributedTitleForState(ControlStates state) const
{
    return lookup(m_attributedTitles, state);
}

void Button::setTitleColor(std::optional<Color> color, ControlStates state)
{
    if (color)
        m_titleColors[state] = *color;
    else
        m_titleColors.erase(state);
    updateContent();
}

Color Button::titleColorForState(ControlStates state) const
{
    // A colour set for normal is found for the other states too, so the defaults below, with their
    // greying and fading, apply only when the lookup finds nothing.
    if (auto color = lookup(m_titleColors, state))
        return *color;
    if (m_type == ButtonType::Custom)
        return Color::white();
    // Checked before the highlight, so a button that is both disabled and highlighted is grey.
    if (state & ControlStateDisabled)
        return SystemColor::systemGray();
    const Color tint = tintColor();
    return (state & ControlStateHighlighted) ? tint.withAlphaComponent(kSystemHighlightAlpha) : tint;
}

void Button::setImage(std::shared_ptr<Image> image, ControlStates state)
{
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    updateContent();
}

std::shared_ptr<Image> Button::imageForState(ControlStates state) const
{
    return lookup(m_images, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlStates state)
{
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    updateContent();
}

std::shared_ptr<Image> Button::backgroundImageForState(ControlStates state) const
{
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

void Button::setContentEdgeInsets(EdgeInsets insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets)
{
    m_titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets)
{
    m_imageInsets = insets;
    setNeedsLayout();
}

// The subviews are brought up to date before the base class reacts to the new state.
void Button::stateDidChange()
{
    updateContent();
    Control::stateDidChange();
}

// Filling the subviews at once keeps titleSize and imageSize, and so intrinsicContentSize, right
// even before the next layout.
void Button::updateContent()
{
    applyStateContent();
    setNeedsLayout();
    setNeedsDisplay();
}

// Also runs inside layoutSubviews, so it must not ask for a layout itself; that is left to
// updateContent. Most setters are called only when the value differs, so that a repeated pass
// changes little.
void Button::applyStateContent()
{
    const ControlStates s = state();
    // The check for runs catches a label that still carries an attributed title with the same
    // characters as the plain one; comparing text alone would leave the old styling in place.
    if (auto attributed = lookup(m_attributedTitles, s))
        m_titleLabel->setAttributedText(*attributed);
    else if (m_titleLabel->text() != titleForState(s) || m_titleLabel->attributedText().runs().size() > 0)
        m_titleLabel->setText(titleForState(s));
    const Color color = titleColorForState(s);
    if (!(m_titleLabel->textColor() == color))
        m_titleLabel->setTextColor(color);
    m_titleLabel->setHidden(m_titleLabel->text().empty());

    auto image = imageForState(s);
    if (m_imageView->image() != image)
        m_imageView->setImage(image);
    m_imageView->setHidden(!image);
    double imageAlpha = 1;
    if (m_type == ButtonType::System) {
        // A system button tints its image, unless the image was asked to keep its own
        // colours (a bar item drawn as it is).
        if (m_imageView->renderingMode() != ImageRenderingMode::AlwaysOriginal)
            m_imageView->setRenderingMode(ImageRenderingMode::AlwaysTemplate);
        m_imageView->setTintColor(color);
    } else if (((s & ControlStateHighlighted) && adjustsImageWhenHighlighted && !m_images.count(s))
        || ((s & ControlStateDisabled) && adjustsImageWhenDisabled && !m_images.count(s))) {
        // Only an image borrowed from another state is dimmed. With images for normal and
        // highlighted, a highlighted button shows its own at full alpha, while a disabled one
        // shows the normal image at 0.5.
        imageAlpha = kDimmedImageAlpha;
    }
    if (m_imageView->alpha() != imageAlpha)
        m_imageView->setAlpha(imageAlpha);

    auto background = backgroundImageForState(s);
    if (m_backgroundView->image() != background)
        m_backgroundView->setImage(background);
    m_backgroundView->setHidden(!background);
}

bool Button::drawsGlyph() const
{
    return m_type != ButtonType::Custom && m_type != ButtonType::System;
}

Size Button::titleSize() const
{
    if (m_titleLabel->text().empty())
        return {};
    return m_titleLabel->sizeThatFits({ 0, 0 });
}

// A glyph type without an image still reports the glyph's size, so that a title is laid out beside
// the symbol drawn by drawRect.
Size Button::imageSize() const
{
    if (auto image = m_imageView->image(); image && !m_imageView->isHidden())
        return image->size();
    if (drawsGlyph())
        return { kGlyphSize, kGlyphSize };
    return {};
}

void Button::layoutSubviews()
{
    // The tint colour may have changed since the state last did.
    applyStateContent();
    m_backgroundView->setFrame(bounds());
    // Insets larger than the bounds leave no rectangle; the content then shrinks to a point at the
    // centre.
    const Rect content = bounds().inset(m_contentInsets).isNull() ? Rect(bounds().center(), {}) : bounds().inset(m_contentInsets);
    const Size img = imageSize();
    Size title = titleSize();
    // Image or title insets that leave nothing are ignored, and the whole content area is used.
    const Rect imageArea = content.inset(m_imageInsets).isNull() ? content : content.inset(m_imageInsets);
    const Rect titleArea = content.inset(m_titleInsets).isNull() ? content : content.inset(m_titleInsets);
    // The image keeps its width and the title gives way: in an area 100 wide, an image of 22 cuts
    // a title of 90 to 78. The width never drops below 0.
    title.width = std::max(0.0, std::min(title.width, titleArea.width() - img.width));
    const double total = img.width + title.width;

    double imageX = 0, titleX = 0;
    // The image and the title are each placed in their own area, but both count the other's width,
    // so with equal insets they touch without overlapping.
    switch (contentHorizontalAlignment) {
    case ControlContentHorizontalAlignment::Left:
        imageX = imageArea.minX();
        titleX = titleArea.minX() + img.width;
        break;
    case ControlContentHorizontalAlignment::Right:
        imageX = imageArea.maxX() - total;
        titleX = titleArea.maxX() - title.width;
        break;
    case ControlContentHorizontalAlignment::Fill:
        imageX = imageArea.minX();
        titleX = titleArea.minX() + img.width;
        // The title takes all the room from the image to the end of its area.
        title.width = std::max(0.0, titleArea.maxX() - titleX);
        break;
    case ControlContentHorizontalAlignment::Center:
        // In an area from 0 to 100, an image of 22 and a title of 40 total 62, so the image starts
        // at 19 and the title at 41. A left title inset of 10 moves the area's middle from 50 to
        // 55, and so the title by only 5, to 46.
        imageX = imageArea.midX() - total / 2;
        titleX = titleArea.midX() - total / 2 + img.width;
        break;
    }
    // Takes the height by reference because Fill replaces it with the area's height; the frames
    // below must use the changed value.
    auto placeY = [&](const Rect& area, double& height) {
        switch (contentVerticalAlignment) {
        case ControlContentVerticalAlignment::Top:
            return area.minY();
        case ControlContentVerticalAlignment::Bottom:
            return area.maxY() - height;
        case ControlContentVerticalAlignment::Fill:
            height = area.height();
            return area.minY();
        case ControlContentVerticalAlignment::Center:
            break;
        }
        return area.midY() - height / 2;
    };
    double imageHeight = img.height, titleHeight = title.height;
    const double imageY = placeY(imageArea, imageHeight);
    const double titleY = placeY(titleArea, titleHeight);
    m_imageView->setFrame(Rect(imageX, imageY, img.width, imageHeight));
    m_titleLabel->setFrame(Rect(titleX, titleY, title.width, titleHeight));
}

// Counts the content insets but not the image and title insets, which only move things within the
// content. An image 22 by 22, a title 40 by 18 and insets of 8 give 78 by 38; a background 100 by
// 30 raises that to 100 by 38.
Size Button::intrinsicContentSize() const
{
    const Size img = imageSize();
    const Size title = titleSize();
    Size size { img.width + title.width + m_contentInsets.left + m_contentInsets.right,
        std::max(img.height, title.height) + m_contentInsets.top + m_contentInsets.bottom };
    if (auto background = m_backgroundView->image()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    return size;
}

// The offered size is ignored; the content alone decides.
Size Button::sizeThatFits(Size) const
{
    return intrinsicContentSize();
}

uint64_t Button::drawingFingerprint() const
{
    // The glyph takes the title colour, which follows the tint from the superviews.
    return drawsGlyph() ? Fingerprint().add(currentTitleColor()).value() : 0;
}

void Button::drawRect(GraphicsContext& context, const Rect&)
{
    if (!drawsGlyph() || m_imageView->image())
        return;
    const Size img = imageSize();
    const Rect b = bounds();
    // One point inside the glyph's box on each side, so the 1.5 wide stroke, which reaches 0.75
    // beyond the path, is not cut off. For a box of 22 the circle is 20 wide and arm is 5.
    const Rect circle(b.midX() - img.width / 2 + 1, b.midY() - img.height / 2 + 1, img.width - 2, img.height - 2);
    const Color color = currentTitleColor();
    context.setStrokeColor(color);
    context.setFillColor(color);
    context.setLineWidth(1.5);
    context.strokePath(BezierPath::ovalInRect(circle));
    const Point c = circle.center();
    const double arm = circle.width() * 0.25;
    BezierPath glyph;
    switch (m_type) {
    case ButtonType::ContactAdd:
        glyph.moveTo({ c.x - arm, c.y });
        glyph.lineTo({ c.x + arm, c.y });
        glyph.moveTo({ c.x, c.y - arm });
        glyph.lineTo({ c.x, c.y + arm });
        context.strokePath(glyph);
        break;
    case ButtonType::Close:
        // Shortened to 0.8 because the strokes are diagonal: 4 across and 4 down reach about 5.7
        // from the centre, still well inside the circle's radius of 10.
        glyph.moveTo({ c.x - arm * 0.8, c.y - arm * 0.8 });
        glyph.lineTo({ c.x + arm * 0.8, c.y + arm * 0.8 });
        glyph.moveTo({ c.x + arm * 0.8, c.y - arm * 0.8 });
        glyph.lineTo({ c.x - arm * 0.8, c.y + arm * 0.8 });
        context.strokePath(glyph);
        break;
    default:
        // The "i" of the detail and info buttons: a dot over a stem.
        context.fillEllipse(Rect(c.x - 1.25, c.y - arm - 1.25, 2.5, 2.5));
        // With an arm of 5 the dot spans 6.25 to 3.75 above the centre and the stem runs from 1.5
        // above to 6 below, which leaves a gap between them.
        context.fillRect(Rect(c.x - 0.9, c.y - arm / 2 + 1, 1.8, arm * 1.5));
        break;
    }
}

std::string Button::debugDetails() const
{
    std::string out = View::debugDetails();
    if (isSelected())
        out += " selected";
    if (!isEnabled())
        out += " disabled";
    if (isHighlighted())
        out += " highlighted";
    return out;
}

} // namespace tov
