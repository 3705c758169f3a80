/*
 * Builds a table of help questions and opens the page for the tapped one. viewDidLoad sets the
 * table up with this controller as data source and delegate and fills m_cellTypes, which from then
 * on drives the row count, the cell texts and the taps. A row index is first looked up as a type,
 * and questionForType and pageForType turn that type into a text or a new page, so the two
 * switches have to agree on each number.
 */
#include "settings/shared/ZKCommonQuestionEsmoViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableViewCell.h"
#include "settings/shared/ZKHelpPageEsmoLayout.h"
#include "settings/shared/ZKQuestionFourEsmoViewController.h"
#include "settings/shared/ZKQuestionOneEsmoViewController.h"
#include "settings/shared/ZKQuestionThreeEsmoViewController.h"
#include "settings/shared/ZKQuestionTwoEsmoViewController.h"

namespace {

constexpr double kRowHeight = 70;
constexpr double kQuestionsHeaderHeight = 50;
constexpr double kOtherHeaderHeight = 40;
constexpr const char* kCellIdentifier = "CellIdentifier";

// The English text is both the lookup key and the fallback, so changing a literal here also
// changes the key it is looked up by.
std::string appText(const char* text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

}

std::shared_ptr<ZKCommonQuestionEsmoViewController> ZKCommonQuestionEsmoViewController::create()
{
    return std::shared_ptr<ZKCommonQuestionEsmoViewController>(new ZKCommonQuestionEsmoViewController());
}

std::string ZKCommonQuestionEsmoViewController::questionForType(int64_t type)
{
    switch (type) {
    case 0:
        return appText("How to free up storage space quickly?");
    case 1:
        return appText("Why didn't the storage space increase after deleting the original video?");
    case 2:
        return appText("How to Reduce video File Size Without Losing Quality？");
    case 3:
        return appText("Need to specify an output format, codec, etc.?");
    default:
        return {};
    }
}

std::shared_ptr<tov::ViewController> ZKCommonQuestionEsmoViewController::pageForType(int64_t type)
{
    switch (type) {
    case 0:
        return ZKQuestionOneEsmoViewController::create();
    case 1:
        return ZKQuestionTwoEsmoViewController::create();
    case 2:
        return ZKQuestionThreeEsmoViewController::create();
    case 3:
        return ZKQuestionFourEsmoViewController::create();
    default:
        return nullptr;
    }
}

void ZKCommonQuestionEsmoViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(appText("Top Questions"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
    m_tableView = tov::TableView::create(view()->bounds(), tov::TableViewStyle::Grouped);
    m_tableView->rowHeight = kRowHeight;
    m_tableView->setBackgroundColor(tov::SystemColor::systemBackground());
    auto self = std::static_pointer_cast<ZKCommonQuestionEsmoViewController>(shared_from_this());
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    m_tableView->accessibilityIdentifier = "questions.table";
    // This also adds the table to the view; the returned pin is kept because setBannerAdViewHeight
    // moves it later.
    m_tableViewBottomConstraint = ZKHelpPageEsmoLayout::pinToSafeArea(*view(), m_tableView);
    // Filled before reloadData, since the row count comes from this list; reordering it moves
    // questions and their pages together.
    m_cellTypes = { 0, 1, 2, 3 };
    m_tableView->reloadData();
}

void ZKCommonQuestionEsmoViewController::setBannerAdViewHeight(double height)
{
    // Until viewDidLoad has run, the pin is null and the call has no effect.
    ZKHelpPageEsmoLayout::followBanner(m_tableViewBottomConstraint.get(), height);
}

int64_t ZKCommonQuestionEsmoViewController::tableViewNumberOfRowsInSection(tov::TableView&, int64_t section)
{
    return section == 0 ? static_cast<int64_t>(m_cellTypes.size()) : 0;
}

std::shared_ptr<tov::TableViewCell> ZKCommonQuestionEsmoViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = tov::TableViewCell::create(tov::TableViewCellStyle::Value1, kCellIdentifier);
    // A reused cell goes through the same setup as a new one, so none of the properties set here
    // can carry over from its former row.
    for (const auto& label : { cell->textLabel(), cell->detailTextLabel() }) {
        label->setNumberOfLines(0);
        label->setMinimumScaleFactor(0.5);
        label->setAdjustsFontSizeToFitWidth(true);
    }
    // A negative row turns into a huge unsigned value, so the one upper-bound test rejects it too:
    // with four types, rows 0 to 3 pass and -1 fails.
    const auto row = static_cast<size_t>(indexPath.row);
    cell->textLabel()->setText(row < m_cellTypes.size() ? questionForType(m_cellTypes[row]) : std::string());
    cell->detailTextLabel()->setText({});
    cell->setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setAccessoryView(nullptr);
    return cell;
}

std::optional<std::string> ZKCommonQuestionEsmoViewController::tableViewTitleForHeaderInSection(tov::TableView&, int64_t section)
{
    if (section == 0)
        return appText("Top Questions");
    return std::nullopt;
}

std::optional<double> ZKCommonQuestionEsmoViewController::tableViewHeightForHeaderInSection(tov::TableView&, int64_t section)
{
    return section == 0 ? kQuestionsHeaderHeight : kOtherHeaderHeight;
}

void ZKCommonQuestionEsmoViewController::tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= m_cellTypes.size())
        return;
    auto page = pageForType(m_cellTypes[row]);
    // Pushes only when the type has a page and this controller sits in a navigation stack;
    // otherwise the tap just clears the selection.
    if (auto navigation = navigationController(); page && navigation)
        navigation->pushViewController(page, true);
}
