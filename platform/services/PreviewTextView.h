#pragma once

// A preview page's plain text: black text on white, wrapped to the width, scrolling
// vertically. The text comes in chunks (PreviewContent), each one row of a table, so
// only the rows on screen are laid out and drawn however long the text is.
// Main thread only; the page holds it.

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {

class TableView;

class PreviewTextView : public View {
public:
    static std::shared_ptr<PreviewTextView> create(std::vector<std::string> chunks, const Rect& frame = {});
    ~PreviewTextView() override;
    std::string className() const override { return "PreviewTextView"; }

    const std::vector<std::string>& chunks() const;
    const std::shared_ptr<TableView>& tableView() const { return m_table; }

    void layoutSubviews() override;

protected:
    friend class View;
    PreviewTextView() = default;

private:
    class Rows;
    std::shared_ptr<Rows> m_rows;
    std::shared_ptr<TableView> m_table;
};

} // namespace tov
