/*
 * Shows the container formats in a plain table and lets the user pick the default one. The list is
 * loaded once, with the view, and a tap stores the row's index in the user defaults. The checkmark
 * is not kept in the controller: each cell reads the stored index when it is built, so a tap saves
 * first and then reloads the table.
 */
#include "compression/screens/ZKDefaultExportFormatViewController.h"

#include "compression/engine/ZKCompressVideoOutputFormatParameter.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SystemColor.h"

namespace {

constexpr const char* kCellIdentifier = "CellIdentifier";

}

std::shared_ptr<ZKDefaultExportFormatViewController> ZKDefaultExportFormatViewController::create()
{
    return std::shared_ptr<ZKDefaultExportFormatViewController>(new ZKDefaultExportFormatViewController());
}

void ZKDefaultExportFormatViewController::viewDidLoad()
{
    tov::ViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Default Export Format", "Default Export Format"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
    auto formats = ZKCompressVideoOutputFormatParameter::create();
    formats->loadRecommendedOutputFormatOptions();
    // The stored choice is a position in this list, not a name, so a different order would give
    // saved choices another meaning.
    m_supportFormats = formats->supportOptions;
    m_tableView = tov::TableView::create(view()->bounds(), tov::TableViewStyle::Plain);
    m_tableView->autoresizingMask = tov::AutoresizingFlexibleWidth | tov::AutoresizingFlexibleHeight;
    m_tableView->separatorInset = { 0, 15, 0, 15 };
    auto self = std::static_pointer_cast<ZKDefaultExportFormatViewController>(shared_from_this());
    // The list is filled before the table gets its data source, as the row count comes straight
    // from m_supportFormats.
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    view()->addSubview(m_tableView);
    m_tableView->reloadData();
}

std::shared_ptr<tov::TableViewCell> ZKDefaultExportFormatViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = tov::TableViewCell::create(tov::TableViewCellStyle::Value1, kCellIdentifier);
    // A negative row becomes a huge unsigned number here, so the single comparison below also
    // catches it and the cell gets an empty text.
    const auto row = static_cast<size_t>(indexPath.row);
    cell->textLabel()->setText(row < m_supportFormats.size() ? m_supportFormats[row] : std::string());
    // The size is made signed before 1 is taken off: three formats give the range 0 to 2, and an
    // empty list gives an upper bound of -1, not a huge unsigned number.
    const int64_t stored = ZKUserDefaultsConvenience::integerInRangeForKeyOr(*tov::UserDefaults::standard(), kDefaultExportFormatKey, 0,
        static_cast<int64_t>(m_supportFormats.size()) - 1, 0);
    cell->setAccessoryType(indexPath.row == stored ? tov::TableViewCellAccessoryType::Checkmark : tov::TableViewCellAccessoryType::None);
    return cell;
}

void ZKDefaultExportFormatViewController::tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    TOV_ASSERT_MAIN_THREAD("ZKDefaultExportFormatViewController::tableViewDidSelectRowAtIndexPath");
    table.deselectRowAtIndexPath(indexPath, true);
    auto defaults = tov::UserDefaults::standard();
    ZKUserDefaultsConvenience::saveIntegerForKey(*defaults, indexPath.row, kDefaultExportFormatKey);
    (void)defaults->synchronize();
    // Reloading rebuilds the cells from the index just saved, which moves the checkmark from the
    // old row to the new one.
    table.reloadData();
}
