/*
 * Builds a panel of buttons for a keyboard kind and types the tapped key into the window's first
 * responder. buildKeys turns a table of titles into buttons, kept by row in m_rows; layoutSubviews
 * places them by the shape of those rows; a tap goes from the button through its superview to
 * keyTapped. A key's title is also its identity, so both buildKeys and keyTapped compare it with
 * the special texts.
 */
#include "platform/ui/KeyboardView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace tov {

namespace {

// The platform's phone keyboards: 216 points for the number pad, 260 for letters.
constexpr double kNumberPadHeight = 216;
constexpr double kLettersHeight = 260;
constexpr double kKeyGap = 6;
const Color kPanelGrey(209.0 / 255, 211.0 / 255, 217.0 / 255);
const Color kSpecialKeyGrey(171.0 / 255, 176.0 / 255, 186.0 / 255);
// The texts of the special keys.
const char* const kDelete = "\xE2\x8C\xAB";
const char* const kReturn = "return";
const char* const kSpace = "space";

bool isNumeric(KeyboardType type)
{
    return type == KeyboardType::NumberPad || type == KeyboardType::DecimalPad || type == KeyboardType::PhonePad;
}

}

std::shared_ptr<KeyboardView> KeyboardView::create(KeyboardType type)
{
    return make<KeyboardView>({}, type);
}

KeyboardView::KeyboardView(KeyboardType type)
    : m_type(type)
{
    setBackgroundColor(kPanelGrey);
    buildKeys();
}

double KeyboardView::heightForType(KeyboardType type)
{
    return isNumeric(type) ? kNumberPadHeight : kLettersHeight;
}

void KeyboardView::setType(KeyboardType type)
{
    if (type == m_type)
        return;
    m_type = type;
    buildKeys();
}

void KeyboardView::buildKeys()
{
    // The panel holds the old buttons as subviews too, so clearing m_rows alone would leave them
    // on screen.
    for (auto& row : m_rows)
        for (auto& key : row)
            key->removeFromSuperview();
    m_rows.clear();
    std::vector<std::vector<std::string>> rows;
    if (isNumeric(m_type)) {
        const std::string extra = m_type == KeyboardType::DecimalPad ? "." : (m_type == KeyboardType::PhonePad ? "+" : "");
        rows = { { "1", "2", "3" }, { "4", "5", "6" }, { "7", "8", "9" }, { extra, "0", kDelete } };
    } else {
        rows = { { "q", "w", "e", "r", "t", "y", "u", "i", "o", "p" }, { "a", "s", "d", "f", "g", "h", "j", "k", "l" },
            { "z", "x", "c", "v", "b", "n", "m", kDelete }, { kSpace, kReturn } };
    }
    for (const auto& titles : rows) {
        std::vector<std::shared_ptr<View>> row;
        for (const auto& title : titles) {
            auto key = Button::create();
            key->setTitle(title, ControlStateNormal);
            key->setTitleColor(Color::black(), ControlStateNormal);
            // size() counts bytes: the delete text has three and keeps the large font, while space
            // and return get the small one.
            key->titleLabel()->setFont(Font::systemFont(title.size() > 3 ? 16 : 22));
            const bool special = title == kDelete || title == kReturn;
            key->setBackgroundColor(special ? kSpecialKeyGrey : Color::white());
            key->layer()->setCornerRadius(5);
            key->accessibilityLabel = title == kDelete ? "Delete" : title;
            // A key without a title is hidden but stays in its row, so the keys beside it keep
            // their columns.
            key->setHidden(title.empty());
            // Keys are made while the keyboard is constructed, before it can hand out
            // references to itself, so a key finds its keyboard through its superview.
            std::string typed = title;
            key->addAction(
                [typed](Control& sender) {
                    // This relies on keys being direct subviews of the keyboard; a key taken out
                    // by a rebuild finds no keyboard and types nothing.
                    if (auto self = std::dynamic_pointer_cast<KeyboardView>(sender.superview()))
                        self->keyTapped(typed);
                },
                ControlEventTouchUpInside);
            addSubview(key);
            row.push_back(key);
        }
        m_rows.push_back(std::move(row));
    }
    setNeedsLayout();
}

void KeyboardView::keyTapped(const std::string& key)
{
    // Outside a window, or with no first responder, the tap is dropped.
    Window* w = window();
    auto responder = w ? w->firstResponder() : nullptr;
    if (!responder)
        return;
    if (key == kDelete)
        responder->deleteBackward();
    else if (key == kReturn)
        responder->insertText("\n");
    else if (key == kSpace)
        responder->insertText(" ");
    else
        responder->insertText(key);
}

void KeyboardView::layoutSubviews()
{
    const Rect b = bounds();
    const double usable = b.height() - bottomInset;
    // There is one more gap than rows: 4 rows in 216 usable points give (216 - 30) / 4 = 46.5
    // each, and the inset stays free below them.
    const double rowHeight = (usable - kKeyGap * static_cast<double>(m_rows.size() + 1)) / static_cast<double>(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const auto& row = m_rows[r];
        const double y = kKeyGap + static_cast<double>(r) * (rowHeight + kKeyGap);
        // Letter rows share one key width (the widest row sets it); other rows split evenly.
        const bool letters = !isNumeric(m_type) && r < 3;
        // Ten keys have eleven gaps. At a width of 375 a letter key is 30.9 wide; the nine keys of
        // the second row take 326.1 and start at x 24.45, while the last row's two keys get 178.5
        // each. A change to the letter table must keep these counts and the r < 3 test in step.
        const double keyWidth = letters ? (b.width() - kKeyGap * 11) / 10
                                        : (b.width() - kKeyGap * static_cast<double>(row.size() + 1)) / static_cast<double>(row.size());
        const double rowWidth = keyWidth * static_cast<double>(row.size()) + kKeyGap * static_cast<double>(row.size() - 1);
        double x = letters ? (b.width() - rowWidth) / 2 : kKeyGap;
        for (const auto& key : row) {
            key->setFrame(Rect(x, y, keyWidth, rowHeight));
            x += keyWidth + kKeyGap;
        }
    }
    View::layoutSubviews();
}

} // namespace tov
