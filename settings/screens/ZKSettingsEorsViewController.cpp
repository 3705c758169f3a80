/*
 * Fills the settings table, stores what the user switches, and measures and clears the app's
 * cache. The user defaults are the shared state: a switch writes its key when it changes, and a
 * rebuilt row reads the key back. viewDidLoad sets the titles and the format list before the base
 * class loads, because the section builders copy those titles into their items. After that, cells
 * and taps are both resolved through itemForIndexPath, and rows not known here are left to the
 * base class. Other screens open through pushWithoutBottomBar.
 */
#include "settings/screens/ZKSettingsEorsViewController.h"

#include "compression/engine/ZKCompressVideoOutputFormatParameter.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKFileEoesLibrary.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "frame/screen/ZKScreenRouter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "settings/shared/ZKCommonQuestionEsmoViewController.h"
#include "settings/shared/ZKFreeUpEsmoViewController.h"

#include <sys/stat.h>

namespace {

// The English text is both the lookup key and the fallback, here and in text() below. Rewording a
// title therefore changes the key, and a translation stored under the old wording is no longer
// found. The two helpers ask different utilities, so a string has to stay with the one that knows
// it.
std::string appText(const char* english)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

std::string text(const char* english)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

// Writes the value and synchronizes at once. A failed save is only logged: the switch stays where
// the user put it.
void storeSwitch(const char* key, const tov::Switch& control)
{
    auto defaults = tov::UserDefaults::standard();
    defaults->setBool(key, control.isOn());
    if (auto saved = defaults->synchronize(); saved.isError())
        tov::logLine("The settings could not save " + std::string(key) + ": " + saved.error().toString());
}

}

// The constructor is protected, so std::make_shared cannot be used. A shared_ptr must own the
// object, since shared_from_this is called from viewDidLoad on.
std::shared_ptr<ZKSettingsEorsViewController> ZKSettingsEorsViewController::create()
{
    return std::shared_ptr<ZKSettingsEorsViewController>(new ZKSettingsEorsViewController());
}

// The order of the calls is the order of the items. Each item takes its title as it is now, so a
// title set later would not show, and the items are appended without clearing the list first.
void ZKSettingsEorsViewController::setupProductSectionItems()
{
    productSectionItems.push_back({ autoSaveStr, Row::AutoSave });
    productSectionItems.push_back({ spatialAudioStr, Row::SpatialAudio });
    productSectionItems.push_back({ preserveHDRStr, Row::PreserveHDR });
    productSectionItems.push_back({ defaultExportFormatStr, Row::DefaultExportFormat });
    productSectionItems.push_back({ cleanCacheStr, Row::CleanCache });
}

void ZKSettingsEorsViewController::setupGeneralSectionItems()
{
    // The base adds its own items first, which places Top Questions after them.
    ZKCommonSettingsViewController::setupGeneralSectionItems();
    generalSectionItems.push_back({ commonQuestion, Row::CommonQuestion });
}

void ZKSettingsEorsViewController::onAutoSaveSwitchValueChanged(tov::Switch& control)
{
    storeSwitch(kAutoSaveKey, control);
}

void ZKSettingsEorsViewController::onSpatialAudioSwitchValueChanged(tov::Switch& control)
{
    storeSwitch(kSpatialAudioKey, control);
}

void ZKSettingsEorsViewController::onPreserveHDRSwitchValueChanged(tov::Switch& control)
{
    storeSwitch(kPreserveHDRKey, control);
}

void ZKSettingsEorsViewController::pushWithoutBottomBar(const std::shared_ptr<tov::ViewController>& screen)
{
    auto navigation = navigationController();
    if (!screen || !navigation)
        return;
    // Has to be set before the push, which is when the navigation controller reads it.
    screen->hidesBottomBarWhenPushed = true;
    navigation->pushViewController(screen, true);
}

void ZKSettingsEorsViewController::onHelpBarItemTouched()
{
    pushWithoutBottomBar(ZKCommonQuestionEsmoViewController::create());
}

void ZKSettingsEorsViewController::toolsMemoryViewFreeUpLabelTapped(ZKToolsMemoryEsmoView&)
{
    pushWithoutBottomBar(ZKFreeUpEsmoViewController::create());
}

int64_t ZKSettingsEorsViewController::fileSizeForFilePath(const std::string& path)
{
    struct stat info { };
    // lstat describes a link itself, not its target. st_size is the length in bytes, not the disk
    // blocks used.
    if (path.empty() || ::lstat(path.c_str(), &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_size);
}

int64_t ZKSettingsEorsViewController::folderSizeForPath(const std::string& path)
{
    struct stat info { };
    if (path.empty() || ::lstat(path.c_str(), &info) != 0)
        return 0;
    // A link is counted as itself and never entered, so nothing outside the folder is
    // counted and a cycle of links cannot loop.
    if (!S_ISDIR(info.st_mode))
        return fileSizeForFilePath(path);
    // Only the entries are added, not the directory's own size: a folder with a 100-byte file and
    // a subfolder holding a 50-byte file counts 150.
    int64_t total = 0;
    for (const auto& entry : ZKFileManagerPaths::contentsFullPathOfDirectoryAtPath(path))
        total += folderSizeForPath(entry);
    return total;
}

int64_t ZKSettingsEorsViewController::cacheSize()
{
    // Both trees are walked again on each call and no total is kept, so the result follows a
    // cleaning at once. The time it takes grows with the number of entries.
    return folderSizeForPath(tov::Sandbox::current()->temporaryDirectory().string())
        + folderSizeForPath(ZKFileManagerPaths::pathInLibraryCaches(kWorkFolderName));
}

void ZKSettingsEorsViewController::cleanCache()
{
    const bool cleared = ZKFileEoesLibrary::shareInstance()->clearCacheDirectory();
    // An entry that could not be removed is reported; the row then shows what is left.
    const std::string message = cleared ? ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Successed", "Success") : text("Failed");
    showToastMessageAutoDismissAfter(message, kToastSeconds);
    // Runs after a failure too. Rebuilding the Clear Cache row calls cacheSize again, which gives
    // the figure for what remains.
    reloadTableViewData();
}

void ZKSettingsEorsViewController::viewDidLoad()
{
    // The base builds the sections while it loads, so the titles come first.
    autoSaveStr = appText("Save compression results to local directory");
    spatialAudioStr = appText("Preserve spatial audio");
    preserveHDRStr = appText("Preserve HDR");
    defaultExportFormatStr = appText("Default Export Format");
    cleanCacheStr = text("Clear Cache");
    commonQuestion = appText("Top Questions");
    // The stored export format is an index into this list, so the order of the options decides
    // which name the row shows.
    auto formats = ZKCompressVideoOutputFormatParameter::create();
    formats->loadRecommendedOutputFormatOptions();
    supportFormats = formats->supportOptions;

    ZKCommonSettingsViewController::viewDidLoad();

    // The view's own layout ends at 100 points, which leaves 10 free below the link at a header
    // height of 110.
    m_memoryView = ZKToolsMemoryEsmoView::create({ 0, 0, view()->bounds().width(), kHeaderHeight });
    // This controller owns the view, so the view gets only a weak reference back. The cast is
    // needed because shared_from_this returns a pointer to a base type.
    m_memoryView->setDelegate(std::weak_ptr<ZKToolsMemoryEsmoViewDelegate>(
        std::static_pointer_cast<ZKSettingsEorsViewController>(shared_from_this())));
    tableView()->setTableHeaderView(m_memoryView);

    std::weak_ptr<ZKSettingsEorsViewController> weak = std::static_pointer_cast<ZKSettingsEorsViewController>(shared_from_this());
    auto help = tov::BarButtonItem::createWithImage(tov::ImageResources::named("zkos_navi_eoes_item_help"),
        tov::BarButtonItemStyle::Done, [weak](tov::BarButtonItem&) {
            if (auto self = weak.lock())
                self->onHelpBarItemTouched();
        });
    // Drawn in its own colours rather than tinted.
    help->setImageRenderingMode(tov::ImageRenderingMode::AlwaysOriginal);
    help->accessibilityIdentifier = "settings.help";
    navigationItem()->setRightBarButtonItem(help);

    setTitle(text("More"));
}

void ZKSettingsEorsViewController::viewWillAppear(bool animated)
{
    ZKCommonSettingsViewController::viewWillAppear(animated);
    reloadTableViewData();
}

void ZKSettingsEorsViewController::setBannerAdViewHeight(double height)
{
    if (!tableView())
        return;
    const tov::Rect bounds = view()->bounds();
    // With a view 800 high, a bottom offset of 34 and a banner of 50, the table is 716 high. A
    // height of 0 gives the banner's space back to the table.
    tableView()->setFrame({ 0, 0, bounds.width(), bounds.height() - bannerAdViewBottomOffsetFromBrimvaleSuperView() - height });
}

std::shared_ptr<tov::TableViewCell> ZKSettingsEorsViewController::switchCell(tov::TableView& table, const Item& item)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kSwitchCellIdentifier);
    if (!cell)
        cell = tov::TableViewCell::create(tov::TableViewCellStyle::Subtitle, kSwitchCellIdentifier);
    cell->textLabel()->setText(item.title);
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setMinimumScaleFactor(0.3);
    cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    // A reused cell may come from the Preserve HDR row, so its note is cleared here and set again
    // only in that case below.
    cell->detailTextLabel()->setText({});
    cell->detailTextLabel()->setNumberOfLines(1);
    cell->detailTextLabel()->setMinimumScaleFactor(0.3);
    cell->detailTextLabel()->setAdjustsFontSizeToFitWidth(true);
    cell->imageView()->setImage(nullptr);

    // A new switch for every build, because a reused one would keep the action of the row it
    // served before and write to that row's key as well.
    auto control = tov::Switch::create();
    std::weak_ptr<ZKSettingsEorsViewController> weak = std::static_pointer_cast<ZKSettingsEorsViewController>(shared_from_this());
    auto defaults = tov::UserDefaults::standard();
    // Each case picks the method that stores its own key, so one action further down can serve all
    // three rows.
    void (ZKSettingsEorsViewController::*handler)(tov::Switch&) = nullptr;
    switch (item.row) {
    case Row::AutoSave:
        // Auto-save counts as on until the user has stored a choice; the other two settings start
        // off.
        control->setOn(ZKUserDefaultsConvenience::boolForKeyOr(*defaults, kAutoSaveKey, true), false);
        autoSaveSwitch = control;
        handler = &ZKSettingsEorsViewController::onAutoSaveSwitchValueChanged;
        break;
    case Row::SpatialAudio:
        control->setOn(ZKUserDefaultsConvenience::boolForKeyOr(*defaults, kSpatialAudioKey, false), false);
        spatialAudioSwitch = control;
        handler = &ZKSettingsEorsViewController::onSpatialAudioSwitchValueChanged;
        break;
    // Only Preserve HDR gets here, since the caller passes just the three switch rows. A fourth
    // switch would need its own case, or it would show and store the HDR value.
    default:
        control->setOn(ZKUserDefaultsConvenience::boolForKeyOr(*defaults, kPreserveHDRKey, false), false);
        preserveHDRSwitch = control;
        handler = &ZKSettingsEorsViewController::onPreserveHDRSwitchValueChanged;
        cell->detailTextLabel()->setText(appText("Only H.265 (HEVC)"));
        break;
    }
    // Added after the stored value has been set, so showing that value is not taken for a change
    // by the user.
    control->addAction(
        [weak, handler](tov::Control& sender) {
            if (auto self = weak.lock())
                ((*self).*handler)(static_cast<tov::Switch&>(sender));
        },
        tov::ControlEventValueChanged);
    cell->setAccessoryView(control);
    return cell;
}

std::shared_ptr<tov::TableViewCell> ZKSettingsEorsViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    const auto item = itemForIndexPath(indexPath);
    // Switch rows leave before the base cell is made, as they use their own reuse identifier and
    // never mix with the plain cells.
    if (item && (item->row == Row::AutoSave || item->row == Row::SpatialAudio || item->row == Row::PreserveHDR))
        return switchCell(table, *item);
    auto cell = baseCellForRowAtIndexPath(table, indexPath);
    if (!item)
        return cell;
    switch (item->row) {
    case Row::DefaultExportFormat: {
        // A stored index outside the options (another version's, a hand-edited one)
        // reads as the default format, as the compress screens read it.
        const int64_t index = ZKUserDefaultsConvenience::integerInRangeForKeyOr(*tov::UserDefaults::standard(), kDefaultExportFormatKey, 0,
            static_cast<int64_t>(supportFormats.size()) - 1, 0);
        // Matters when the list is empty: the upper bound passed above is then -1, no index fits,
        // and the detail text stays empty instead of reading past the end. With three formats, 0
        // to 2 are accepted.
        const bool known = index >= 0 && index < static_cast<int64_t>(supportFormats.size());
        cell->detailTextLabel()->setText(known ? supportFormats[static_cast<size_t>(index)] : std::string());
        cell->setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
        break;
    }
    case Row::CleanCache:
        cell->setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
        // Building this row measures the folders on disk, so each table reload repeats the walk.
        cell->detailTextLabel()->setText(ZKStringFormat::stringWithFileSizeInThousands(static_cast<uint64_t>(cacheSize())));
        break;
    case Row::CommonQuestion:
        cell->setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
        cell->detailTextLabel()->setText({});
        break;
    default:
        break;
    }
    return cell;
}

void ZKSettingsEorsViewController::tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto item = itemForIndexPath(indexPath);
    if (!item)
        return;
    switch (item->row) {
    case Row::DefaultExportFormat:
        // The format screen belongs to the compression screens; without them in this
        // build the row does nothing.
        pushWithoutBottomBar(ZKScreenRouter::shared().screenForRoute(ZKScreenRouter::Route::DefaultExportFormat));
        return;
    case Row::CleanCache:
        cleanCache();
        return;
    case Row::CommonQuestion:
        pushWithoutBottomBar(ZKCommonQuestionEsmoViewController::create());
        return;
    // The base class handles its own rows. A tap on a switch row beside the switch comes here as
    // well.
    default:
        selectRow(table, indexPath, item->row);
        return;
    }
}
