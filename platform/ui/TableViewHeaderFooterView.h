#pragma once

// A section header or footer of a table view: a content view with a text label,
// drawn as the table's style wants (a grey bar with bold text in plain tables,
// small grey capitals above the rows in grouped ones). Tables make these for section
// titles; apps may dequeue them for their own headers.
// Main thread only; the table view that shows it holds it.

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace tov {

class TableViewHeaderFooterView : public View {
public:
    static std::shared_ptr<TableViewHeaderFooterView> create(const std::string& reuseIdentifier = {});
    std::string className() const override { return "TableViewHeaderFooterView"; }

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    const std::shared_ptr<Label>& textLabel() const { return m_textLabel; }
    // The look for the table's style and the view's place (set by the table).
    void configure(bool grouped, bool footer);
    virtual void prepareForReuse() { }

    void layoutSubviews() override;

protected:
    friend class View;
    explicit TableViewHeaderFooterView(std::string reuseIdentifier);

private:
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    bool m_grouped { false };
    bool m_footer { false };
};

} // namespace tov
