/*
 * Turns lists of titled rows into a grouped table and carries out the action of a tapped row.
 * reloadTableViewData fills one array per section and records the codes of the non-empty ones in
 * sections; the table callbacks then go from an index path to a section code, and from there to an
 * item. Titles, images and actions all depend on that lookup, so sections and the arrays must
 * change together and the table must be reloaded after them. viewDidLoad prepares the titles and
 * the table before the first build.
 */
#include "settings/screens/ZKCommonSettingsViewController.h"

#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableViewCell.h"
#include "settings/screens/ZKSendEmailManager.h"

namespace {

// The English text serves as both lookup key and fallback, so changing a string here also changes
// the key it is looked up by.
std::string text(const char* english)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

// Lives for the whole program so that itemsForSection can return a reference even for an unknown
// code.
const std::vector<ZKCommonSettingsViewController::Item> kNoItems;

}

std::shared_ptr<ZKCommonSettingsViewController> ZKCommonSettingsViewController::create()
{
    return std::shared_ptr<ZKCommonSettingsViewController>(new ZKCommonSettingsViewController());
}

// Copies the titles as they are now; they are filled in viewDidLoad, and a later change to them
// shows only after another reloadTableViewData.
void ZKCommonSettingsViewController::setupGeneralSectionItems()
{
    generalSectionItems.push_back({ rateStr, Row::Rate });
    generalSectionItems.push_back({ suggectionStr, Row::Suggestion });
}

void ZKCommonSettingsViewController::setupShareSectionItems()
{
    shareSectionItems.push_back({ shareToFirendStr, Row::ShareToFriend });
}

// Clears each array before its setup hook appends to it, so repeated calls do not double the rows.
// An empty section is left out, which makes a table index differ from a section code: with no
// product rows, sections is {2, 3} and index 0 is the feedback section.
void ZKCommonSettingsViewController::reloadTableViewData()
{
    sections.clear();
    productSectionItems.clear();
    setupProductSectionItems();
    if (!productSectionItems.empty())
        sections.push_back(kProductSection);
    generalSectionItems.clear();
    setupGeneralSectionItems();
    if (!generalSectionItems.empty())
        sections.push_back(kGeneralSection);
    shareSectionItems.clear();
    setupShareSectionItems();
    if (!shareSectionItems.empty())
        sections.push_back(kShareSection);
    // The arrays can be rebuilt before the view loads, when there is no table yet.
    if (m_tableView)
        m_tableView->reloadData();
}

// Takes a code from sections, not a table index. The reference points into the live arrays, so it
// should not be held across a reload.
const std::vector<ZKCommonSettingsViewController::Item>& ZKCommonSettingsViewController::itemsForSection(int64_t code) const
{
    switch (code) {
    case kProductSection:
        return productSectionItems;
    case kGeneralSection:
        return generalSectionItems;
    case kShareSection:
        return shareSectionItems;
    default:
        return kNoItems;
    }
}

// Checks both indexes, so a stale or negative path yields no item. With sections {2, 3}, path
// section 0, row 1 finds code 2 and then its second item, Suggestion. The item is returned as a
// copy and outlives a rebuild of the arrays.
std::optional<ZKCommonSettingsViewController::Item> ZKCommonSettingsViewController::itemForIndexPath(const tov::IndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(sections.size()))
        return std::nullopt;
    const auto& items = itemsForSection(sections[static_cast<size_t>(indexPath.section)]);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(items.size()))
        return std::nullopt;
    return items[static_cast<size_t>(indexPath.row)];
}

std::optional<std::string> ZKCommonSettingsViewController::titleForIndexPath(const tov::IndexPath& indexPath) const
{
    auto item = itemForIndexPath(indexPath);
    if (!item)
        return std::nullopt;
    return item->title;
}

std::shared_ptr<tov::Image> ZKCommonSettingsViewController::cellImageViewForIndexPath(const tov::IndexPath& indexPath) const
{
    auto item = itemForIndexPath(indexPath);
    if (item && item->row == Row::Rate)
        return tov::ImageResources::named("rate");
    if (item && item->row == Row::Suggestion)
        return tov::ImageResources::named("fadeback");
    return nullptr;
}

tov::Color ZKCommonSettingsViewController::tableViewBackgroundColor() const
{
    return tov::SystemColor::systemGroupedBackground();
}

tov::Color ZKCommonSettingsViewController::tableViewCellBackgroundColor() const
{
    return tov::SystemColor::secondarySystemGroupedBackground();
}

tov::Color ZKCommonSettingsViewController::tableViewCellTextColor() const
{
    return tov::SystemColor::label();
}

tov::Color ZKCommonSettingsViewController::tableViewHeadViewTextColor() const
{
    return tov::SystemColor::secondaryLabel();
}

tov::Color ZKCommonSettingsViewController::tableViewFooterViewTextColor() const
{
    return tov::SystemColor::secondaryLabel();
}

void ZKCommonSettingsViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    // The titles must be set before reloadTableViewData below, because the setup hooks copy them
    // into the items.
    rateStr = text("Rate Us");
    suggectionStr = text("Suggections");
    shareToFirendStr = text("Tell a friend");
    m_tableView = tov::TableView::create(view()->bounds(), tov::TableViewStyle::Grouped);
    m_tableView->autoresizingMask = tov::AutoresizingFlexibleWidth | tov::AutoresizingFlexibleHeight;
    // Both roles are passed as weak pointers, as this controller owns the table. self() relies on
    // shared_from_this, so the controller must already be held by a shared pointer, as create
    // arranges.
    m_tableView->setDelegate(std::weak_ptr<tov::TableViewDelegate>(self()));
    m_tableView->setDataSource(std::weak_ptr<tov::TableViewDataSource>(self()));
    m_tableView->accessibilityIdentifier = "settings.table";
    view()->addSubview(m_tableView);
    // Runs after the data source is attached, so the reload has something to ask for sections and
    // rows.
    reloadTableViewData();
    m_tableView->setBackgroundColor(tableViewBackgroundColor());
    m_tableView->setTableFooterView(tov::View::create());
    setTitle(text("Settings"));
}

// Does nothing until viewDidLoad has made the table; a height given earlier is not remembered.
void ZKCommonSettingsViewController::setBannerAdViewHeight(double height)
{
    if (!m_tableView)
        return;
    tov::EdgeInsets insets = m_tableView->contentInset();
    // Replaces the bottom inset instead of adding to it, so repeated calls do not pile up, and
    // leaves the other three sides as they were. An offset of 34 and a banner of 50 give 84.
    insets.bottom = bannerAdViewBottomOffsetFromBrimvaleSuperView() + height;
    m_tableView->setContentInset(insets);
}

int64_t ZKCommonSettingsViewController::tableViewNumberOfRowsInSection(tov::TableView&, int64_t section)
{
    if (section < 0 || section >= static_cast<int64_t>(sections.size()))
        return 0;
    return static_cast<int64_t>(itemsForSection(sections[static_cast<size_t>(section)]).size());
}

std::optional<std::string> ZKCommonSettingsViewController::tableViewTitleForHeaderInSection(tov::TableView&, int64_t section)
{
    if (section < 0 || section >= static_cast<int64_t>(sections.size()))
        return std::nullopt;
    // Chooses by code, so a header stays with its rows when an earlier section is missing.
    switch (sections[static_cast<size_t>(section)]) {
    case kProductSection:
        return text("Settings");
    case kGeneralSection:
        return text("Feedback");
    case kShareSection:
        return text("Share");
    default:
        return std::nullopt;
    }
}

// Sets every property that can differ between rows, because a reused cell still carries the last
// row's values. Without the reset to None, a cell once used for Rate would keep its disclosure
// arrow on another row. A path with no item gives a cell with empty text rather than a null
// pointer.
std::shared_ptr<tov::TableViewCell> ZKCommonSettingsViewController::baseCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = tov::TableViewCell::create(tov::TableViewCellStyle::Value1, kCellIdentifier);
    const auto item = itemForIndexPath(indexPath);
    for (const auto& label : { cell->textLabel(), cell->detailTextLabel() }) {
        label->setNumberOfLines(0);
        label->setMinimumScaleFactor(0.5);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setTextColor(tableViewCellTextColor());
    }
    cell->textLabel()->setText(item ? item->title : std::string());
    cell->detailTextLabel()->setText({});
    cell->setAccessoryType(tov::TableViewCellAccessoryType::None);
    cell->setAccessoryView(nullptr);
    cell->setBackgroundColor(tableViewCellBackgroundColor());
    cell->imageView()->setImage(cellImageViewForIndexPath(indexPath));
    // Has to follow the reset above, which would otherwise wipe the arrow again.
    if (item && item->row == Row::Rate)
        cell->setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::shared_ptr<tov::TableViewCell> ZKCommonSettingsViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    return baseCellForRowAtIndexPath(table, indexPath);
}

// Clears the highlight first, whatever the row does, then acts only if the path still resolves to
// an item.
void ZKCommonSettingsViewController::tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // The item is a copy, so its identity stays valid even if the action rebuilds the arrays.
    if (auto item = itemForIndexPath(indexPath))
        selectRow(table, indexPath, item->row);
}

// Handles the three rows this class adds itself; other identities, such as CleanCache, fall
// through to the default and do nothing here.
void ZKCommonSettingsViewController::selectRow(tov::TableView& table, const tov::IndexPath& indexPath, Row row)
{
    switch (row) {
    case Row::Rate:
        ZKSettingsConfig::shareInstance()->openBrimvaleRatingsPageInAppStore();
        return;
    case Row::Suggestion:
        ZKSendEmailManager::sharedInstance()->sendBrimvaleAppFeedbackEmail();
        return;
    case Row::ShareToFriend:
        // The tapped cell is passed as the source view for the share sheet, and the completion
        // result is ignored.
        ZKSendEmailManager::sharedInstance()->shareBrimvaleAppThroughSystemActivityViewFromSourceViewComplete(
            table.cellForRowAtIndexPath(indexPath), [](bool) {});
        return;
    default:
        return;
    }
}
