// Laying out a 10,000-row table: the first layout after a reload (counts, heights
// and offsets of every row, cells for the rows on screen), and scrolling through it
// (cells taken off and handed out again as rows come and go).

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableView.h"

#include <benchmark/benchmark.h>

using namespace tov;

namespace {

// Two benchmarks share one object that is both data source and delegate, and one helper that
// builds a 390 by 844 table around it. The reload benchmark times a full reload plus layout, while
// the scroll benchmark lays out once untimed and then times offset changes one table height apart.
// The factory and the data source both use the identifier "row", and the two strings must stay
// equal.
constexpr int64_t kRows = 10000;

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    bool perRowHeights { false };
    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t) override { return kRows; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifierForIndexPath("row", path);
        cell->textLabel()->setText("Row " + std::to_string(path.row));
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        if (!perRowHeights)
            return std::nullopt;
        // Rows 0, 3, 6 and so on are taller, so offsets cannot come from one multiplication: rows
        // 0 to 2 take 60 + 44 + 44 = 148.
        return path.row % 3 == 0 ? 60.0 : 44.0;
    }
};

std::shared_ptr<TableView> makeTable(const std::shared_ptr<Rows>& rows)
{
    auto table = TableView::create(Rect(0, 0, 390, 844));
    table->registerCellFactory("row", [](const std::string& id) { return TableViewCell::create(TableViewCellStyle::Default, id); });
    table->setDataSource(rows);
    table->setDelegate(rows);
    return table;
}

void BM_TableReloadAndLayout(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    auto rows = std::make_shared<Rows>();
    rows->perRowHeights = state.range(0) != 0;
    auto table = makeTable(rows);
    for (auto _ : state) {
        table->reloadData();
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->contentSize());
    }
    // Counting rows instead of passes makes the report show rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableReloadAndLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TableScrollOneScreen(benchmark::State& state)
{
    RunLoop::main().bindToCurrentThread();
    auto rows = std::make_shared<Rows>();
    auto table = makeTable(rows);
    // The maximum offset read next depends on the content height, so the layout comes first.
    table->layoutIfNeeded();
    const double maximum = table->maximumContentOffset().y;
    double y = 0;
    for (auto _ : state) {
        y += 844;
        // Jumps back to the top when a full step would pass the end, so that iteration measures a
        // long jump.
        if (y > maximum)
            y = 0;
        table->setContentOffset({ 0, y });
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
}
BENCHMARK(BM_TableScrollOneScreen)->Unit(benchmark::kMicrosecond);

} // namespace
