/*
 * Shows one label inside a content view, in one of two looks. configure stores the two flags, sets
 * colours, font and line count, and asks for layout; layoutSubviews later reads the flags to place
 * the label. The constructor ends with configure, so a new view starts in the plain look.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

#include "platform/ui/SystemColor.h"

#include <algorithm>

namespace tov {

namespace {

constexpr double kMargin = 16;
// Grouped titles sit this far above the rows (headers) or below them (footers).
constexpr double kGroupedTitleGap = 6;

}

std::shared_ptr<TableViewHeaderFooterView> TableViewHeaderFooterView::create(const std::string& reuseIdentifier)
{
    return make<TableViewHeaderFooterView>({}, reuseIdentifier);
}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(View::create())
    , m_textLabel(Label::create())
{
    addSubview(m_contentView);
    m_contentView->addSubview(m_textLabel);
    configure(false, false);
}

void TableViewHeaderFooterView::configure(bool grouped, bool footer)
{
    m_grouped = grouped;
    m_footer = footer;
    if (grouped) {
        setBackgroundColor(Color::clear());
        m_textLabel->setFont(Font::systemFont(13));
        m_textLabel->setTextColor(SystemColor::secondaryLabel());
        m_textLabel->setNumberOfLines(0);
    } else {
        setBackgroundColor(SystemColor::secondarySystemBackground());
        m_textLabel->setFont(Font::boldSystemFont(17));
        m_textLabel->setTextColor(SystemColor::label());
        m_textLabel->setNumberOfLines(1);
    }
    setNeedsLayout();
}

void TableViewHeaderFooterView::layoutSubviews()
{
    const Rect b = bounds();
    m_contentView->setFrame(b);
    // Never negative, even in a view narrower than both margins.
    const double width = std::max(0.0, b.width() - 2 * kMargin);
    if (!m_grouped) {
        m_textLabel->setFrame(Rect(kMargin, 0, width, b.height()));
    } else {
        const double h = std::min(b.height(), m_textLabel->sizeThatFits({ width, 0 }).height);
        // A header 38 high with a label 16 high puts it at 38 - 16 - 6 = 16, against the rows
        // below; a footer puts it at 6. A header only 20 high would give -2, which is raised to 0
        // below.
        const double y = m_footer ? kGroupedTitleGap : b.height() - h - kGroupedTitleGap;
        m_textLabel->setFrame(Rect(kMargin, std::max(0.0, y), width, h));
    }
    View::layoutSubviews();
}

} // namespace tov
