/*
 * Shows long text as a table with one row per chunk. create() moves the chunks into a Rows object,
 * which serves as the table's data source and also backs chunks(). The constructor leaves both the
 * rows and the table null, so create() is the only way to a usable view.
 */
#include "platform/services/PreviewTextView.h"

#include "platform/ui/Font.h"
#include "platform/ui/TableView.h"

namespace tov {

namespace {

constexpr const char* kChunkCell = "PreviewTextChunk";
// The phone's reading size for plain text documents.
constexpr double kFontSize = 15;

} // namespace

// The table's data source: one row per chunk.
class PreviewTextView::Rows : public TableViewDataSource {
public:
    explicit Rows(std::vector<std::string> chunks)
        : chunks(std::move(chunks))
    {
    }
    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t) override { return static_cast<int64_t>(chunks.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override
    {
        // Cells are reused between rows, so each property is set on every call and not only on a
        // new cell.
        auto cell = table.dequeueReusableCellWithIdentifierForIndexPath(kChunkCell, indexPath);
        auto& label = cell->textLabel();
        label->setFont(Font::systemFont(kFontSize));
        label->setTextColor(Color::black());
        // Zero lifts the limit on lines, so a chunk wraps to as many as it needs.
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setText(chunks[static_cast<size_t>(indexPath.row)]);
        cell->selectionStyle = TableViewCellSelectionStyle::None;
        return cell;
    }

    // Const, so the row count given to the table and the index used for a row can't drift apart.
    // Different text needs a new view.
    const std::vector<std::string> chunks;
};

std::shared_ptr<PreviewTextView> PreviewTextView::create(std::vector<std::string> chunks, const Rect& frame)
{
    auto view = View::make<PreviewTextView>(frame);
    view->setBackgroundColor(Color::white());
    view->m_rows = std::make_shared<Rows>(std::move(chunks));
    view->m_table = TableView::create(view->bounds());
    auto& table = *view->m_table;
    table.accessibilityIdentifier = "PreviewText";
    table.rowHeight = kTableViewAutomaticDimension;
    // Stands in for the height of rows not measured yet, as the real height depends on how a chunk
    // wraps.
    table.estimatedRowHeight = 400;
    table.separatorStyle = TableViewCellSeparatorStyle::None;
    table.allowsSelection = false;
    table.contentInsetAdjustmentBehavior = ScrollViewContentInsetAdjustment::Never;
    // The cell class must be known under this identifier before the table asks for its first row,
    // because the data source dequeues without a fallback.
    table.registerCellClass<TableViewCell>(kChunkCell);
    table.setDataSource(view->m_rows);
    view->addSubview(view->m_table);
    view->m_table->reloadData();
    return view;
}

PreviewTextView::~PreviewTextView() = default;

const std::vector<std::string>& PreviewTextView::chunks() const
{
    return m_rows->chunks;
}

void PreviewTextView::layoutSubviews()
{
    View::layoutSubviews();
    // The null check covers a layout pass that runs before create() has made the table.
    if (m_table && m_table->frame() != bounds())
        m_table->setFrame(bounds());
}

} // namespace tov
