// A long list as the file library shows one: 2,000 rows of a table under a
// navigation bar, each with an icon, a name, a detail line and a disclosure chevron.
// Measures the time from making the screen to its first presented frame, then each
// frame of a fling from the top to the bottom (one frame per 1/60 s, the offset
// moving at the given speed: cells come and go through the reuse queue, labels get
// new text and icons new images), and the process's peak memory.
//
//   table_scroll [ROWS] [POINTS_PER_SECOND]
//
// Goals as for the picker's grid: first frame within 150 ms; frames 6 ms mean, 12 ms
// at the 99th percentile and 16 ms at worst.

#include "FramePresenter.h"
#include "FrameStats.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Icons of a few kinds of file, drawn at the screen's scale like resource images.
std::vector<std::shared_ptr<tov::Image>> makeIcons(double scale)
{
    constexpr int kPoints = 40;
    const int side = static_cast<int>(kPoints * scale);
    std::vector<std::shared_ptr<tov::Image>> icons;
    for (int kind = 0; kind < 6; ++kind) {
        std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                uint8_t* p = &pixels[(static_cast<size_t>(y) * side + x) * 4];
                const bool band = (x / 12 + y / 12 + kind) % 3 == 0;
                p[0] = static_cast<uint8_t>(band ? 240 : 60 + kind * 30);
                p[1] = static_cast<uint8_t>(band ? 240 : 200 - kind * 25);
                p[2] = static_cast<uint8_t>(band ? 240 : 90 + kind * 20);
                p[3] = 255;
            }
        }
        icons.push_back(tov::Image::fromPixels(side, side, pixels.data(), side * 4, scale).releaseValue());
    }
    return icons;
}

class FileList : public tov::ViewController, public tov::TableViewDataSource, public tov::TableViewDelegate {
public:
    static std::shared_ptr<FileList> create(int64_t rows)
    {
        auto list = std::shared_ptr<FileList>(new FileList());
        list->m_rows = rows;
        list->m_icons = makeIcons(tov::Screen::main().scale());
        list->setTitle("My Creation");
        return list;
    }
    const std::shared_ptr<tov::TableView>& table() const { return m_table; }

    void loadView() override
    {
        m_table = tov::TableView::create(tov::Screen::main().bounds());
        m_table->rowHeight = 64;
        m_table->registerCellFactory("file",
            [](const std::string& id) { return tov::TableViewCell::create(tov::TableViewCellStyle::Subtitle, id); });
        m_table->setDataSource(std::static_pointer_cast<FileList>(shared_from_this()));
        m_table->setDelegate(std::static_pointer_cast<FileList>(shared_from_this()));
        setView(m_table);
    }

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override { return m_rows; }
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifierForIndexPath("file", path);
        const int64_t row = path.row;
        cell->textLabel()->setText("Compressed video " + std::to_string(row + 1) + (row % 3 == 0 ? ".mov" : ".mp4"));
        const int64_t tenthsOfMegabyte = 8 + (row * 7919) % 4000;
        cell->detailTextLabel()->setText(std::to_string(tenthsOfMegabyte / 10) + "." + std::to_string(tenthsOfMegabyte % 10)
            + " MB · " + std::to_string(row % 9) + ":" + std::to_string(10 + row % 50));
        cell->imageView()->setImage(m_icons[static_cast<size_t>(row) % m_icons.size()]);
        cell->setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }

private:
    FileList() = default;

    int64_t m_rows { 0 };
    std::vector<std::shared_ptr<tov::Image>> m_icons;
    std::shared_ptr<tov::TableView> m_table;
};

}

int main(int argc, char** argv)
{
    const int64_t rows = argc > 1 ? std::atoll(argv[1]) : 2000;
    const double speed = argc > 2 ? std::atof(argv[2]) : 8000;

    tov::RunLoop::main().bindToCurrentThread();
    tov::Screen::main().configure(tov::Screen::phone());
    tov::UITestDriver driver;
    driver.launch();
    driver.becomeActive();
    benchsupport::FramePresenter presenter(driver.window());

    const benchsupport::Stopwatch opening;
    auto list = FileList::create(rows);
    driver.window().setRootViewController(tov::NavigationController::create(list));
    tov::RunLoop::main().runUntilIdle();
    const bool rendered = presenter.present();
    std::printf("first complete render: %.1f ms (%lld rows, goal <= 150 ms)%s\n", opening.wallMilliseconds(),
        static_cast<long long>(rows), rendered ? "" : " (render failed)");
    benchsupport::result("first_render_ms", opening.wallMilliseconds());

    presenter.screenshotIfAsked("table-first");
    auto table = list->table();
    const double top = table->minimumContentOffset().y;
    const double bottom = table->maximumContentOffset().y;
    const double step = speed / 60;
    benchsupport::FrameLog frames;
    for (double y = top; y < bottom; y += step) {
        const benchsupport::Stopwatch frame;
        table->setContentOffset({ 0, std::min(y + step, bottom) });
        tov::RunLoop::main().runUntilIdle();
        presenter.present();
        frames.add(frame);
    }
    presenter.screenshotIfAsked("table-last");
    std::printf("fling at %.0f points/s:\n", speed);
    frames.print("fling", "goals: mean <= 6, p99 <= 12, worst <= 16");
    benchsupport::printPeakMemory();
    return 0;
}
