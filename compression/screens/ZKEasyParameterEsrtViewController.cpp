/*
 * Runs the normal parameter page: a table with a size row, a quality row and, when the base page
 * allows it for the number of videos, a trim row. The localized titles double as row identities:
 * they are pushed into the item list, and the cell, height and tap methods compare against them.
 * The size and quality rows get the shared factory and report changes back here, and the page
 * passes them on to its own delegate as a request to refresh the preview.
 */
#include "compression/screens/ZKEasyParameterEsrtViewController.h"

#include "compression/screens/ZKEasyBitrateTableViewCell.h"
#include "compression/screens/ZKEasyVideoSizeTableViewCell.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "platform/foundation/MainThread.h"

namespace {

constexpr double kTrimRowHeight = 44;

}

std::shared_ptr<ZKEasyParameterEsrtViewController> ZKEasyParameterEsrtViewController::create()
{
    return std::shared_ptr<ZKEasyParameterEsrtViewController>(new ZKEasyParameterEsrtViewController());
}

const std::string& ZKEasyParameterEsrtViewController::videoResolutionStr()
{
    // Looked up at first use and then kept, so the title pushed into the items and the one
    // compared later are the same text.
    if (m_videoResolutionStr.empty())
        m_videoResolutionStr = ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Video Size", "Video Size");
    return m_videoResolutionStr;
}

const std::string& ZKEasyParameterEsrtViewController::videoBitRateStr()
{
    if (m_videoBitRateStr.empty())
        m_videoBitRateStr = appText("Video Bitrate");
    return m_videoBitRateStr;
}

const std::string& ZKEasyParameterEsrtViewController::videoTrimStr()
{
    // The trim title is put together from two lookups, such as "Trim video(Optional)" in English.
    if (m_videoTrimStr.empty())
        m_videoTrimStr = appText("Trim video") + "(" + appText("Optional") + ")";
    return m_videoTrimStr;
}

void ZKEasyParameterEsrtViewController::registerRows(tov::TableView& table)
{
    // Both factories must be registered before the table asks for cells, because
    // tableViewCellForRowAtIndexPath uses the dequeued size and quality cells without a null
    // check.
    table.registerCellFactory(ZKEasyVideoSizeTableViewCell::kReuseIdentifier,
        [](const std::string& identifier) { return ZKEasyVideoSizeTableViewCell::create(identifier); });
    table.registerCellFactory(ZKEasyBitrateTableViewCell::kReuseIdentifier,
        [](const std::string& identifier) { return ZKEasyBitrateTableViewCell::create(identifier); });
}

void ZKEasyParameterEsrtViewController::viewWillAppear(bool animated)
{
    ZKParameterEsrtPageViewController::viewWillAppear(animated);
    // The mode is set back to 0 each time the page appears, whatever it held before, and ahead of
    // the delegate call, so a refresh that reads the factory sees this page's mode.
    if (auto parameters = factory())
        parameters->convertMode = 0;
    tellDelegateToRefresh();
    reloadTableViewData();
}

void ZKEasyParameterEsrtViewController::setupParameterSectionItems()
{
    auto& items = mutableParameterSectionItems();
    // The order of these calls is the order of the rows. The trim row comes last, so leaving it
    // out does not shift the other two.
    items.push_back(videoResolutionStr());
    items.push_back(videoBitRateStr());
    if (showsTrimRow(videoAssetModels().size()))
        items.push_back(videoTrimStr());
}

double ZKEasyParameterEsrtViewController::rowsHeightForVideoCount(size_t videoCount) const
{
    // The count is a parameter, so the height can be worked out for a number of videos other than
    // the present one. The sum must agree with tableViewHeightForRowAtIndexPath: 50 for the
    // quality row and 44 for the trim row, plus the size row, header and footer.
    const double trim = showsTrimRow(videoCount) ? kTrimRowHeight : 0;
    return kSectionHeaderHeight + ZKEasyVideoSizeTableViewCell::cellHeight() + ZKEasyBitrateTableViewCell::kRowHeight + trim
        + kSectionFooterHeight;
}

void ZKEasyParameterEsrtViewController::tellDelegateToRefresh()
{
    if (auto receiver = m_delegate.lock())
        receiver->easyParameterViewControllerNeedRefreshPreviewTableView();
}

void ZKEasyParameterEsrtViewController::easyVideoSizeTableViewCellResolutionValueChanged()
{
    tellDelegateToRefresh();
}

void ZKEasyParameterEsrtViewController::easyBitrateTableViewCellBitRateValueChanged()
{
    tellDelegateToRefresh();
}

std::shared_ptr<tov::TableViewCell> ZKEasyParameterEsrtViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    const auto& items = parameterSectionItems();
    // A row past the end gets an empty title and falls through to the plain value row at the
    // bottom.
    const std::string title = indexPath.row < static_cast<int64_t>(items.size()) ? items[static_cast<size_t>(indexPath.row)] : std::string();
    auto self = std::static_pointer_cast<ZKEasyParameterEsrtViewController>(shared_from_this());
    if (title == videoResolutionStr()) {
        auto cell = std::static_pointer_cast<ZKEasyVideoSizeTableViewCell>(
            table.dequeueReusableCellWithIdentifier(ZKEasyVideoSizeTableViewCell::kReuseIdentifier));
        // A row coming on screen takes the current style here; styleDidChange covers the rows
        // already visible.
        cell->setUserInterfaceStyle(traitCollection().style);
        // Reused rows are given the factory and delegate again each time, so a row never relies on
        // what was set at its last use.
        cell->setFactory(factory());
        cell->setDelegate(self);
        return cell;
    }
    if (title == videoBitRateStr()) {
        auto cell = std::static_pointer_cast<ZKEasyBitrateTableViewCell>(
            table.dequeueReusableCellWithIdentifier(ZKEasyBitrateTableViewCell::kReuseIdentifier));
        cell->setFactory(factory());
        cell->setDelegate(self);
        cell->selectionStyle = tov::TableViewCellSelectionStyle::None;
        return cell;
    }
    return valueRow(table, title, trimRowDetailText());
}

std::optional<double> ZKEasyParameterEsrtViewController::tableViewHeightForRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath)
{
    const auto& items = parameterSectionItems();
    // A row past the end is given the trim height, in line with the value row the cell method
    // returns for it.
    if (indexPath.row >= static_cast<int64_t>(items.size()))
        return kTrimRowHeight;
    const std::string& title = items[static_cast<size_t>(indexPath.row)];
    if (title == videoResolutionStr())
        return ZKEasyVideoSizeTableViewCell::cellHeight();
    if (title == videoBitRateStr())
        return ZKEasyBitrateTableViewCell::kRowHeight;
    return kTrimRowHeight;
}

void ZKEasyParameterEsrtViewController::tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    const auto& items = parameterSectionItems();
    // Taps on the size and quality rows end here, as those rows are worked through their own
    // controls; just the trim row opens a page.
    if (indexPath.row >= static_cast<int64_t>(items.size()) || items[static_cast<size_t>(indexPath.row)] != videoTrimStr())
        return;
    table.deselectRowAtIndexPath(indexPath, true);
    onShowTrimVideoViewController();
}

void ZKEasyParameterEsrtViewController::styleDidChange(tov::UserInterfaceStyle style)
{
    // The style can change before the table exists, and then there is nothing to update.
    if (!tableView())
        return;
    for (const auto& cell : tableView()->visibleCells()) {
        // The cast picks out the size row, the one kind of cell here that is handed a style; for
        // other cells it gives null and they are passed over.
        if (auto sizeRow = std::dynamic_pointer_cast<ZKEasyVideoSizeTableViewCell>(cell))
            sizeRow->setUserInterfaceStyle(style);
    }
}
