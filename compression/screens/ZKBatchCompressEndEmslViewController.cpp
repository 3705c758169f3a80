/*
 * Shows the results of a batch compression and carries out what the user picks for them.
 * viewDidLoad builds the views and then fills the totals and the free-space strip from
 * m_videoAssetModels, so the models belong in place before the view loads: setting them later
 * refreshes nothing by itself. Row actions come in through the cell delegate and take their model
 * from the cell, while the batch buttons walk the whole list. Saving, zipping, deleting and
 * fetching a source answer through callbacks that hold the screen weakly, so a late answer does
 * not keep a closed screen alive.
 */
#include "compression/screens/ZKBatchCompressEndEmslViewController.h"

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKCompressEmslManager.h"
#include "compression/engine/ZKEditedVideoAsset.h"
#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "compression/screens/ZKBrimvaleEndEmslTableViewCell.h"
#include "compression/screens/ZKCompressVideoEmslViewController.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKFileEoesLibrary.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKMemoryEorsUtil.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/screen/ZKScreenRouter.h"
#include "frame/ui/ZKLabelFitting.h"
#include "frame/ui/ZKOSImageTitleCataSpacing.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/mediakit/PlayerViewController.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActivityType.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include <filesystem>

namespace {

// Room for both totals lines: 6 points above, 24 and 20 for the labels, 6 below, 56 in all. Change
// it together with the frames in viewDidLayoutSubviews.
constexpr double kTotalsHeight = 56;
constexpr double kSwitchRowHeight = 44;
constexpr double kButtonAreaHeight = 64;
// The help page on freeing storage (the router's page number).
constexpr int64_t kHelpPageFreeUpStorage = 1;

// "Send(zip)": a table's format that does not fit its one argument falls back to English.
std::string archiveButtonTitle()
{
    const std::string send = ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Send", "Send");
    auto title = tov::formatChecked(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("%@(zip)", "%@(zip)"), send);
    // The fallback keeps the translated word for "Send"; just the "(zip)" ending is fixed.
    return title.isError() ? send + "(zip)" : title.releaseValue();
}

// Sent when the share sheet closes and when a deletion is over. After a successful deletion it
// waits for the OK of the alert.
void postFullscreenAdNotification()
{
    tov::NotificationCenter::defaultCenter()->postNotificationName(ZKBatchCompressEndEmslViewController::kShouldShowFullscreenAdNotification);
}

}

// The constructor is protected, so make_shared could not reach it. The object has to live in a
// shared_ptr, because self() depends on one.
std::shared_ptr<ZKBatchCompressEndEmslViewController> ZKBatchCompressEndEmslViewController::create()
{
    return std::shared_ptr<ZKBatchCompressEndEmslViewController>(new ZKBatchCompressEndEmslViewController());
}

// Needs an existing shared_ptr owner, so it cannot be used in a constructor. The cast also holds
// for derived screens, since they are this class too.
std::shared_ptr<ZKBatchCompressEndEmslViewController> ZKBatchCompressEndEmslViewController::self()
{
    return std::static_pointer_cast<ZKBatchCompressEndEmslViewController>(shared_from_this());
}

// The English text is both the lookup key and the default, so rewording it here also changes which
// entry is looked up.
std::string ZKBatchCompressEndEmslViewController::appText(const std::string& english)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

std::string ZKBatchCompressEndEmslViewController::text(const std::string& english)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

std::string ZKBatchCompressEndEmslViewController::screenTitle() const
{
    return appText("Compressed");
}

std::string ZKBatchCompressEndEmslViewController::resultTotalsText(uint64_t afterBytes, size_t count) const
{
    return ZKLocalizeEoesUtil::joinedPhrases(appText("Compressed") + ": " + ZKStringFormat::stringWithFileSizeInThousands(afterBytes),
        appText("Number of videos") + ": " + std::to_string(count));
}

std::string ZKBatchCompressEndEmslViewController::sourceTotalsText(uint64_t beforeBytes) const
{
    return appText("Original video") + ": " + ZKStringFormat::stringWithFileSizeInThousands(beforeBytes);
}

std::string ZKBatchCompressEndEmslViewController::deleteAllAlertTitle() const
{
    return appText("Delete the original video from the phone album");
}

// Null and untitled entries are passed over: albums titled "", "Trip" and "Home" give "Trip".
std::string ZKBatchCompressEndEmslViewController::albumNameForAsset(const tov::PhotoAsset& asset)
{
    const auto albums = tov::AssetCollection::fetchAssetCollectionsContainingAsset(asset, tov::AssetCollectionType::Album);
    for (size_t i = 0; i < albums.count(); ++i) {
        const auto& album = albums.objectAtIndex(i);
        if (album && !album->localizedTitle.empty())
            return album->localizedTitle;
    }
    return kDefaultAlbum;
}

std::string ZKBatchCompressEndEmslViewController::saveFailedMessage(const ZKAssetEmslModel& model)
{
    std::string message = text("Failed");
    // Doubling is capped so that it cannot wrap: 300 MB asks for 600 MB, and a size above half the
    // range asks for UINT64_MAX. A wrapped product would be small, and the free-space hint would
    // be left out just when it applies.
    const uint64_t need = model.afterRealFileSize > UINT64_MAX / 2 ? UINT64_MAX : model.afterRealFileSize * 2;
    if (!ZKMemoryEorsUtil::hasEnoughSpaceForConvert(need))
        message = ZKLocalizeEoesUtil::joinedPhrases(message, text("Free space") + ": " + ZKMemoryEorsUtil::freeDiskSpaceInString());
    return message;
}

void ZKBatchCompressEndEmslViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(screenTitle());
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
    // The bar button belongs to this screen's navigation item. A strong pointer in its handler
    // would make the screen own itself and never be released.
    std::weak_ptr<ZKBatchCompressEndEmslViewController> weak = self();
    navigationItem()->setLeftBarButtonItem(tov::BarButtonItem::createWithImage(tov::ImageResources::named("zkos_navi_eoes_back"),
        tov::BarButtonItemStyle::Plain, [weak](auto&) {
            if (auto screen = weak.lock())
                screen->onBackBarItemTouched();
        }));
    // Has to come before the calls below: they write into the labels and the switch made here.
    buildViews();
    calculateAllFileSize();
    detectRemainingSpace();
    // Without a stored choice the switch starts on, so results are kept unless the user has turned
    // it off. The label is set after the switch because its text follows the switch state.
    m_autoSaveSwitch->setOn(ZKUserDefaultsConvenience::boolForKeyOr(*tov::UserDefaults::standard(), kAutoSaveKey, true), false);
    updateAutoSaveLabel();
    // Bound by reference on purpose: the paths are appended to the manager's own list, and a copy
    // would lose them.
    auto& madeFiles = ZKAskForRateEorsManager::shareInstance()->lastEditFilePaths();
    for (const auto& model : m_videoAssetModels) {
        if (!model->destFilePath.empty())
            madeFiles.push_back(model->destFilePath);
    }
}

// Creates the views and wires their handlers but sets no frames. Those come from
// viewDidLayoutSubviews, which needs all of these views to exist.
void ZKBatchCompressEndEmslViewController::buildViews()
{
    std::weak_ptr<ZKBatchCompressEndEmslViewController> weak = self();
    // Turns a method of this screen into a control handler. The handler keeps its own copies of
    // the weak pointer and the method pointer, so it goes on working after buildViews returns and
    // does nothing once the screen is gone.
    auto act = [weak](void (ZKBatchCompressEndEmslViewController::*method)()) {
        return [weak, method](tov::Control&) {
            if (auto screen = weak.lock())
                ((*screen).*method)();
        };
    };
    m_notEnoughSpaceLabel = tov::Label::create();
    m_notEnoughSpaceLabel->setFont(tov::Font::systemFont(13));
    m_notEnoughSpaceLabel->setTextColor(tov::Color::white());
    m_notEnoughSpaceLabel->setBackgroundColor(tov::Color::fromRGBA(1, 0.52, 0.34));
    m_notEnoughSpaceLabel->setTextAlignment(tov::TextAlignment::Center);
    m_notEnoughSpaceLabel->setAdjustsFontSizeToFitWidth(true);
    // Long translations shrink to no less than half the font size, 6.5 points from 13.
    m_notEnoughSpaceLabel->setMinimumScaleFactor(0.5);
    m_notEnoughSpaceLabel->layer()->setMasksToBounds(true);
    // This label acts as a button, so it has to accept touches for the tap recognizer below.
    m_notEnoughSpaceLabel->userInteractionEnabled = true;
    m_notEnoughSpaceLabel->addGestureRecognizer(tov::TapGestureRecognizer::create([weak](tov::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->onNotEnoughSpaceLabelTapped();
    }));

    auto totalsLabel = [](double size, tov::FontWeight weight) { return ZKLabelFitting::shrinkingLabel(size, weight, tov::SystemColor::label()); };
    m_afterTitleLabel = totalsLabel(16, tov::FontWeight::Semibold);
    m_beforeTitleLabel = totalsLabel(13, tov::FontWeight::Regular);
    m_beforeTitleLabel->setTextColor(tov::SystemColor::secondaryLabel());

    m_tableView = tov::TableView::create();
    // tableViewCellForRowAtIndexPath dequeues by this identifier and casts without a check, so the
    // factory must go on making this cell class.
    m_tableView->registerCellFactory(ZKBrimvaleEndEmslTableViewCell::kReuseIdentifier,
        [](const std::string& identifier) { return ZKBrimvaleEndEmslTableViewCell::create(identifier); });
    m_tableView->rowHeight = ZKBrimvaleEndEmslTableViewCell::kRowHeight;
    // Rows themselves do nothing when tapped; the buttons inside each cell do the work.
    m_tableView->allowsSelection = false;
    m_tableView->setTableFooterView(tov::View::create());
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());

    m_autoSaveSwitch = tov::Switch::create();
    m_autoSaveSwitch->addAction(act(&ZKBatchCompressEndEmslViewController::onAutoSaveSwitchValueChanged), tov::ControlEventValueChanged);
    m_autoSaveLabel = totalsLabel(13, tov::FontWeight::Regular);

    // Captures by reference, which holds because it is called only inside buildViews. The handler
    // that outlives this method comes from `act`, which copies what it needs.
    auto button = [&](const std::string& title, const char* image, void (ZKBatchCompressEndEmslViewController::*method)()) {
        auto made = tov::Button::buttonWithType(tov::ButtonType::Custom);
        made->setTitle(title, tov::ControlStateNormal);
        made->setImage(tov::ImageResources::named(image), tov::ControlStateNormal);
        made->setTitleColor(tov::SystemColor::label(), tov::ControlStateNormal);
        made->titleLabel()->setFont(tov::Font::systemFont(12));
        made->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        made->addAction(act(method), tov::ControlEventTouchUpInside);
        return made;
    };
    m_saveAllButton = button(appText("Save to Photos"), "zkos_emsl_save", &ZKBatchCompressEndEmslViewController::onSaveAllButtonTouched);
    m_moreButton = button(appText("Export"), "zkos_emsl_share", &ZKBatchCompressEndEmslViewController::onBatchShareButtonTouched);
    m_archiveButton = button(archiveButtonTitle(), "zkos_emsl_zip",
        &ZKBatchCompressEndEmslViewController::onArchiveButtonTouched);
    // Its title is built from two texts: scripts find it by this name in every language.
    m_archiveButton->accessibilityIdentifier = "result.archive";
    m_beforeDeleteButton = button(appText("Delete all"), "zkos_emsl_delete", &ZKBatchCompressEndEmslViewController::onBeforeDeleteButtonTouched);
    // The element type is spelled out because the views have different pointer types, from which a
    // plain braced list could not deduce one. A new view must be added here to appear on the
    // screen.
    for (const auto& subview : std::initializer_list<std::shared_ptr<tov::View>> { m_notEnoughSpaceLabel, m_afterTitleLabel, m_beforeTitleLabel,
             m_tableView, m_autoSaveSwitch, m_autoSaveLabel, m_saveAllButton, m_moreButton, m_archiveButton, m_beforeDeleteButton })
        view()->addSubview(subview);
}

void ZKBatchCompressEndEmslViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    // The strip and the totals are stacked down from the top safe area, the buttons and the switch
    // row up from the bottom one. The table gets what is left between them.
    const tov::Rect b = view()->bounds();
    const tov::EdgeInsets safe = view()->safeAreaInsets();
    double y = safe.top;
    // With a height of 0 the strip takes no room, and the totals and the table move up.
    m_notEnoughSpaceLabel->setFrame({ 0, y, b.width(), m_notEnoughSpaceHeight });
    y += m_notEnoughSpaceHeight;
    m_afterTitleLabel->setFrame({ 16, y + 6, b.width() - 32, 24 });
    m_beforeTitleLabel->setFrame({ 16, y + 30, b.width() - 32, 20 });
    y += kTotalsHeight;
    // For a view 800 high with insets of 50 and 30, a banner of 50 and no strip: the buttons start
    // at 800 - 30 - 50 - 64 = 656, the switch row at 612, and the table runs from 50 + 56 = 106 to
    // 612, so it is 506 high.
    const double buttonsTop = b.height() - safe.bottom - m_bottomViewConstraint - kButtonAreaHeight;
    const double switchTop = buttonsTop - kSwitchRowHeight;
    // In a very short view the two stacks meet and the difference turns negative; the table then
    // gets height 0.
    m_tableView->setFrame({ 0, y, b.width(), std::max(0.0, switchTop - y) });
    const tov::Size switchSize = m_autoSaveSwitch->sizeThatFits({});
    // Right-aligned with a margin of 16 and centred in its row: a switch 30 high in the 44-point
    // row has 7 points above and below.
    m_autoSaveSwitch->setFrame({ b.width() - 16 - switchSize.width, switchTop + (kSwitchRowHeight - switchSize.height) / 2, switchSize.width,
        switchSize.height });
    // The 48 is three gaps of 16: left of the label, between label and switch, and right of the
    // switch.
    m_autoSaveLabel->setFrame({ 16, switchTop, std::max(0.0, b.width() - 48 - switchSize.width), kSwitchRowHeight });
    const double quarter = b.width() / 4;
    m_saveAllButton->setFrame({ 0, buttonsTop, quarter, kButtonAreaHeight });
    m_moreButton->setFrame({ quarter, buttonsTop, quarter, kButtonAreaHeight });
    m_archiveButton->setFrame({ 2 * quarter, buttonsTop, quarter, kButtonAreaHeight });
    m_beforeDeleteButton->setFrame({ 3 * quarter, buttonsTop, quarter, kButtonAreaHeight });
    // Each button its image above its title, 8 points apart, the title in the label colour.
    for (const auto& button : { m_saveAllButton, m_moreButton, m_archiveButton, m_beforeDeleteButton }) {
        ZKOSImageTitleCataSpacing::layoutButtonWithEdgeInsetsStyleImageTitleSpace(*button, ZKOSImageTitleCataSpacing::ImageTop, 8);
        button->setTitleColor(tov::SystemColor::label(), tov::ControlStateNormal);
    }
}

// Takes effect at the next layout pass, where a larger value lifts the buttons and the switch row
// and shortens the table.
void ZKBatchCompressEndEmslViewController::setBannerAdViewHeight(double height)
{
    // The base screen lays the view out again when the height changes.
    m_bottomViewConstraint = height;
}

// Adds up the real result sizes, whereas detectRemainingSpace works with afterVideoFileSize. An
// empty list gives totals of zero.
void ZKBatchCompressEndEmslViewController::calculateAllFileSize()
{
    uint64_t before = 0;
    uint64_t after = 0;
    for (const auto& model : m_videoAssetModels) {
        before += model->beforeVideoFileSize;
        after += model->afterRealFileSize;
    }
    m_afterTitleLabel->setText(resultTotalsText(after, m_videoAssetModels.size()));
    m_beforeTitleLabel->setText(sourceTotalsText(before));
}

void ZKBatchCompressEndEmslViewController::detectRemainingSpace()
{
    uint64_t sum = 0;
    // Compares with the room left instead of adding first, because the sum itself could wrap. On a
    // scale ending at 255, a sum of 200 leaves 55, so adding 60 gives 255 and not 4. A wrapped sum
    // would look small and hide the warning.
    for (const auto& model : m_videoAssetModels)
        sum = model->afterVideoFileSize > UINT64_MAX - sum ? UINT64_MAX : sum + model->afterVideoFileSize;
    // The compress screen's rule turns the sum into the space needed, so a change to that rule
    // also changes when this strip shows.
    if (ZKMemoryEorsUtil::hasEnoughSpaceForConvert(ZKCompressVideoEmslViewController::spaceNeededForEstimates(sum))) {
        m_notEnoughSpaceHeight = 0;
        m_notEnoughSpaceLabel->setText("");
    } else {
        m_notEnoughSpaceHeight = 30;
        m_notEnoughSpaceLabel->setText(ZKLocalizeEoesUtil::joinedPhrases(text("Free space") + ": " + ZKMemoryEorsUtil::freeDiskSpaceInString(),
                                           appText("Save may fail, to free up space"))
            + " >");
    }
    // The new height is just a stored number until viewDidLayoutSubviews reads it, so a layout
    // pass has to be asked for.
    view()->setNeedsLayout();
}

void ZKBatchCompressEndEmslViewController::updateAutoSaveLabel()
{
    m_autoSaveLabel->setText(m_autoSaveSwitch->isOn() ? appText("Cached to local path: /My Creation")
                                                      : appText("Save compression results to local directory"));
}

void ZKBatchCompressEndEmslViewController::onAutoSaveSwitchValueChanged()
{
    // The choice is stored under the key viewDidLoad reads, so the next result screen starts with
    // it. No file is touched here: the switch is looked at again in didRemoveForGood.
    auto defaults = tov::UserDefaults::standard();
    ZKUserDefaultsConvenience::saveBoolForKey(*defaults, m_autoSaveSwitch->isOn(), kAutoSaveKey);
    (void)defaults->synchronize();
    updateAutoSaveLabel();
}

std::shared_ptr<tov::TableViewCell> ZKBatchCompressEndEmslViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<ZKBrimvaleEndEmslTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ZKBrimvaleEndEmslTableViewCell::kReuseIdentifier));
    // Keeps a row past the end of the list from reading outside it.
    if (indexPath.row < static_cast<int64_t>(m_videoAssetModels.size()))
        cell->setAssetModel(m_videoAssetModels[static_cast<size_t>(indexPath.row)]);
    // Set each time a cell is handed out, so that its buttons report to this screen.
    cell->setDelegate(self());
    return cell;
}

void ZKBatchCompressEndEmslViewController::onBackBarItemTouched()
{
    // Goes back past the compress screen to the root. Without a navigation controller the tap does
    // nothing.
    if (auto navigation = navigationController())
        navigation->popToRootViewController(true);
}

void ZKBatchCompressEndEmslViewController::onNotEnoughSpaceLabelTapped()
{
    auto page = ZKScreenRouter::shared().screenForRoute(ZKScreenRouter::Route::HelpPage, { kHelpPageFreeUpStorage });
    // Both are needed: the router may give no page, and the screen may stand outside a navigation
    // controller.
    if (auto navigation = navigationController(); navigation && page)
        navigation->pushViewController(page, true);
}

void ZKBatchCompressEndEmslViewController::saveResult(const std::shared_ptr<ZKAssetEmslModel>& model, SavedBlock saved,
    std::function<void()> failed)
{
    const auto& source = model->asset;
    // A result without a source goes to the default album and is saved with no location, no
    // creation date and no favourite mark.
    const std::string album = source ? albumNameForAsset(*source) : std::string(kDefaultAlbum);
    // Exactly one answer, on main: the failure block may come at once, on this thread.
    auto answered = std::make_shared<bool>(false);
    ZKOSCustomPhotoCataAlbum::saveVideoWithUrlWithLocationCreationDateFavoriteToAlbumCompletionFailure(
        tov::PhotoLibrary::sharedPhotoLibrary(),
        model->destFilePath, source ? source->location : std::nullopt, source ? source->creationDate : std::nullopt,
        source && source->favorite, album,
        [answered, saved](std::shared_ptr<const tov::PhotoAsset> asset) {
            // Both blocks move to the main queue before they touch the flag, so a plain bool is
            // enough and the caller's block may use the views directly.
            tov::DispatchQueue::main()->async([answered, saved, asset] {
                // exchange sets the flag and returns its old value: the first answer reads false
                // and goes on, a later one reads true and stops. Without this a double answer
                // would be counted twice by the save-all batch.
                if (std::exchange(*answered, true))
                    return;
                saved(asset);
            });
        },
        [answered, failed](std::optional<tov::Error>) {
            tov::DispatchQueue::main()->async([answered, failed] {
                if (std::exchange(*answered, true))
                    return;
                failed();
            });
        });
}

// The registry is keyed by the identifier of the saved copy in Photos, not by that of its source.
void ZKBatchCompressEndEmslViewController::recordSavedAsset(const tov::PhotoAsset& asset)
{
    ZKEditedVideoAsset::addCompressedVideoForId(asset.localIdentifier);
}

void ZKBatchCompressEndEmslViewController::onAfterSaveButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell)
{
    // The model is taken now and held by the failure block, so the message can still read its size
    // if the cell has moved on to another row.
    auto model = cell.assetModel();
    if (!model)
        return;
    std::weak_ptr<ZKBatchCompressEndEmslViewController> weak = self();
    saveResult(
        model,
        [weak](std::shared_ptr<const tov::PhotoAsset> asset) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->showToast(appText("Saved to the Photos app"));
            // A single save counts as a use only after it has succeeded, while save-all adds its
            // count before the first answer.
            auto rating = ZKAskForRateEorsManager::shareInstance();
            rating->setCoreFuncUseCount(rating->coreFuncUseCount() + 1);
            // A save may succeed without handing back an asset. The toast and the count still
            // apply, but there is nothing to register.
            if (asset)
                screen->recordSavedAsset(*asset);
        },
        [weak, model] {
            if (auto screen = weak.lock())
                screen->showToast(saveFailedMessage(*model));
        });
}

void ZKBatchCompressEndEmslViewController::onSaveAllButtonTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKBatchCompressEndEmslViewController::onSaveAllButtonTouched");
    // Has to come before the button is disabled: with no results no answer would ever arrive to
    // enable it again.
    if (m_videoAssetModels.empty())
        return;
    // Enabled again only once every save has answered: a second tap in between would
    // save every result twice.
    m_saveAllButton->setEnabled(false);
    // One tally shared by the blocks of all saves and kept alive by them. saveResult answers on
    // main, so the counters need no lock.
    struct Batch {
        size_t answered { 0 };
        size_t saved { 0 };
        size_t total { 0 };
    };
    auto batch = std::make_shared<Batch>();
    // Set before the first save starts, since the last answer is recognised by comparing with it.
    batch->total = m_videoAssetModels.size();
    auto rating = ZKAskForRateEorsManager::shareInstance();
    // Added once per tap, whatever becomes of the single saves.
    rating->setCoreFuncUseCount(rating->coreFuncUseCount() + useCountForSaveAll(batch->total));
    std::weak_ptr<ZKBatchCompressEndEmslViewController> weak = self();
    auto answered = [weak, batch] {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Failures count as answers too. With three results and one failure, `answered` reaches 3
        // while `saved` stays at 2: no success toast is shown, but the button is enabled again.
        if (++batch->answered == batch->total) {
            if (batch->saved == batch->total)
                screen->showToast(appText("Saved to the Photos app"));
            screen->m_saveAllButton->setEnabled(true);
        }
    };
    for (const auto& model : m_videoAssetModels) {
        // The saves are started one after another without waiting, so nothing here may rely on the
        // order of their answers.
        saveResult(
            model,
            [weak, batch, answered](std::shared_ptr<const tov::PhotoAsset> asset) {
                // Raised before answered() is called: the last answer compares both counters, and
                // the other order would miss the final save.
                ++batch->saved;
                if (auto screen = weak.lock()) {
                    // The count is 0 in this class, which skips the block; a derived screen can
                    // give a weight to each saved result.
                    if (const int64_t count = screen->useCountForSavedInBatch()) {
                        auto rating = ZKAskForRateEorsManager::shareInstance();
                        rating->setCoreFuncUseCount(rating->coreFuncUseCount() + count);
                    }
                    if (asset)
                        screen->recordSavedAsset(*asset);
                }
                answered();
            },
            [weak, model, answered] {
                // Each failure shows its own message. answered() must still follow, or the batch
                // would never complete and the button would stay disabled.
                if (auto screen = weak.lock())
                    screen->showToast(saveFailedMessage(*model));
                answered();
            });
    }
}

void ZKBatchCompressEndEmslViewController::onAfterShareButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell)
{
    if (auto model = cell.assetModel())
        shareFilesWithActivityItemsSourceView({ tov::ActivityItem::fileURL(model->destFilePath) }, cell.afterSaveButton());
}

void ZKBatchCompressEndEmslViewController::onBatchShareButtonTouched()
{
    std::vector<tov::ActivityItem> items;
    for (const auto& model : m_videoAssetModels)
        items.push_back(tov::ActivityItem::fileURL(model->destFilePath));
    // All results go into one sheet, anchored to the button that opened it.
    shareFilesWithActivityItemsSourceView(std::move(items), m_moreButton);
}

std::string ZKBatchCompressEndEmslViewController::archivePathForModels(const Models& models)
{
    if (models.empty())
        return {};
    // stem() drops the folders and the last extension: "/a/trip.mov" becomes "trip" and the
    // archive "trip.zip", while "/a/trip.1.mov" keeps "trip.1".
    const std::string name = std::filesystem::path(models.front()->destFilePath).stem().string();
    // A name not yet taken is needed because the generator turns down a path that already exists.
    return ZKFileManagerPaths::renameFileNameForDestFilePath(ZKFileManagerPaths::pathInLibraryCaches(name + ".zip"));
}

void ZKBatchCompressEndEmslViewController::onArchiveButtonTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKBatchCompressEndEmslViewController::onArchiveButtonTouched");
    // Shown before the work starts, so that the completion has a HUD to take down.
    showCompressVideoActionWaitingView();
    // Worked out once and captured by the completion. Asking again afterwards would give a
    // different, numbered name, because the archive then exists.
    const std::string archivePath = archivePathForModels(m_videoAssetModels);
    std::vector<std::string> paths;
    for (const auto& model : m_videoAssetModels)
        paths.push_back(model->destFilePath);
    std::weak_ptr<ZKBatchCompressEndEmslViewController> weak = self();
    // The generator refuses an empty list, a missing result and an existing archive,
    // and leaves no partial archive behind, so a refusal is a plain "Failed".
    ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPasswordCompletion(archivePath, paths, {},
        [weak, archivePath](bool success, const std::optional<tov::Error>&) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Comes first for both outcomes, so neither the share sheet nor the toast appears
            // under the waiting view.
            screen->dismissCompressVideoActionWaitingView();
            if (success)
                screen->shareFilesWithActivityItemsSourceView({ tov::ActivityItem::fileURL(archivePath) }, screen->m_archiveButton);
            else
                screen->showToast(text("Failed"));
        });
}

void ZKBatchCompressEndEmslViewController::showCompressVideoActionWaitingView()
{
    // Takes down an earlier HUD first. Overwriting the pointer would leave the old one on the
    // screen with nothing here able to hide it.
    if (extractWaitingView) {
        extractWaitingView->removeFromSuperViewOnHide = true;
        extractWaitingView->hideAnimated(false);
    }
    extractWaitingView = tov::ProgressHUD::showHUDAddedTo(view(), true);
    extractWaitingView->setMode(tov::ProgressHUDMode::Indeterminate);
    // Hiding then also detaches the view, so repeated zips do not pile up hidden HUDs.
    extractWaitingView->removeFromSuperViewOnHide = true;
    extractWaitingView->setContentColor(tov::Color::black());
}

void ZKBatchCompressEndEmslViewController::dismissCompressVideoActionWaitingView()
{
    // May be called with no HUD showing. Clearing the pointer keeps it null whenever no zip is
    // being written.
    if (extractWaitingView)
        extractWaitingView->hideAnimated(false);
    extractWaitingView = nullptr;
}

void ZKBatchCompressEndEmslViewController::shareFilesWithActivityItemsSourceView(std::vector<tov::ActivityItem> items,
    const std::shared_ptr<tov::View>& sourceView)
{
    auto sheet = tov::ActivityViewController::create(std::move(items));
    sheet->excludedActivityTypes = { tov::ActivityType::Print, tov::ActivityType::AssignToContact, tov::ActivityType::OpenInIBooks,
        tov::ActivityType::AddToReadingList };
    std::weak_ptr<ZKBatchCompressEndEmslViewController> weak = self();
    sheet->completionWithItemsHandler = [weak](const std::string&, bool completed, const std::vector<tov::ActivityItem>&,
                                            const std::optional<tov::Error>& error) {
        auto screen = weak.lock();
        // The toast needs a completed share and a living screen.
        if (screen && completed)
            screen->showToast(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Successed", "Success"));
        // The use count depends on the error alone, so closing the sheet without sharing also adds
        // one, even after this screen has gone.
        if (!error) {
            auto rating = ZKAskForRateEorsManager::shareInstance();
            rating->setCoreFuncUseCount(rating->coreFuncUseCount() + 1);
        }
        postFullscreenAdNotification();
    };
    // A sheet shown as a popover needs a view and a rectangle to point at. The rectangle is in the
    // source view's own coordinates, hence its bounds and not its frame.
    if (auto popover = sheet->popoverPresentationController(); popover && sourceView) {
        popover->setSourceView(sourceView);
        popover->sourceRect = sourceView->bounds();
    }
    presentViewController(sheet, true);
}

void ZKBatchCompressEndEmslViewController::onBeforePreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell)
{
    auto model = cell.assetModel();
    // A result without a source in Photos has no original to play.
    if (!model || !model->asset)
        return;
    ZKCompressEmslManager::shareInstance()->setupAudioSession();
    std::weak_ptr<ZKBatchCompressEndEmslViewController> weak = self();
    tov::ImageManager::defaultManager()->requestAVAssetForVideo(*model->asset,
        ZKAssetModelCompressEocuUtil::videoRequestOptionsForAsset(*model->asset), [weak](std::shared_ptr<tov::Asset> video, const tov::RequestInfo&) {
            // The answer may come on another thread, and presenting a screen belongs on main.
            tov::DispatchQueue::main()->async([weak, video] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                // The video can be missing even though the library entry exists, for instance when
                // it cannot be fetched.
                if (!video) {
                    ZKSettingsConfig::shareInstance()->showTipViewWithMessage(text("Failed"));
                    return;
                }
                auto player = tov::Player::createWithPlayerItem(tov::PlayerItem::create(video));
                auto playerScreen = tov::PlayerViewController::create();
                playerScreen->setPlayer(player);
                screen->presentViewController(playerScreen, true);
                player->play();
            });
        });
}

void ZKBatchCompressEndEmslViewController::onAfterPreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell)
{
    auto model = cell.assetModel();
    // An empty path also fails this test. The result is a local file, so the player can open it
    // directly, with no request or change of thread as for a source.
    if (!model || !std::filesystem::exists(model->destFilePath))
        return;
    ZKCompressEmslManager::shareInstance()->setupAudioSession();
    auto player = tov::Player::createWithURL(model->destFilePath);
    auto playerScreen = tov::PlayerViewController::create();
    playerScreen->setPlayer(player);
    presentViewController(playerScreen, true);
    player->play();
}

void ZKBatchCompressEndEmslViewController::onBeforeDeleteButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell)
{
    // Goes straight to deleteSources; the question asked by onBeforeDeleteButtonTouched covers
    // just the whole-list delete.
    if (auto model = cell.assetModel(); model && model->asset)
        deleteSources({ model->asset });
}

void ZKBatchCompressEndEmslViewController::onBeforeDeleteButtonTouched()
{
    auto alert = tov::AlertController::create(deleteAllAlertTitle(), appText("Are you sure?"), tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("cancel", "Cancel"),
        tov::AlertActionStyle::Cancel));
    std::weak_ptr<ZKBatchCompressEndEmslViewController> weak = self();
    // This action alone leads to the deletion; Cancel has no handler and simply closes the alert.
    alert->addAction(tov::AlertAction::create(text("Delete"), tov::AlertActionStyle::Destructive, [weak](auto&) {
        if (auto screen = weak.lock())
            screen->onDeleteAllOriginalVideo();
    }));
    presentViewController(alert, true);
}

void ZKBatchCompressEndEmslViewController::onDeleteAllOriginalVideo()
{
    std::vector<std::shared_ptr<const tov::PhotoAsset>> assets;
    for (const auto& model : m_videoAssetModels) {
        // Results without a source are left out. The compressed files are not touched, only the
        // originals in Photos.
        if (model->asset)
            assets.push_back(model->asset);
    }
    deleteSources(assets);
}

// Shared by the single and the whole-list delete. The rows and the totals stay as they are
// afterwards.
void ZKBatchCompressEndEmslViewController::deleteSources(const std::vector<std::shared_ptr<const tov::PhotoAsset>>& assets)
{
    std::weak_ptr<ZKBatchCompressEndEmslViewController> weak = self();
    ZKOSCustomPhotoCataAlbum::deleteAssetsCompletionHandler(tov::PhotoLibrary::sharedPhotoLibrary(), assets,
        [weak](bool success, std::optional<tov::Error>) {
            auto screen = weak.lock();
            // With a failure or a closed screen there is no alert to wait for, so the notification
            // goes out at once. Otherwise the OK button sends it, and the two paths never both
            // send it for one deletion.
            if (!success || !screen) {
                postFullscreenAdNotification();
                return;
            }
            auto alert = tov::AlertController::create(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Successed", "Successed"),
                appText("Please go to [Photos] > [Recently Deleted] to delete to free up space."), tov::AlertControllerStyle::Alert);
            alert->addAction(tov::AlertAction::create(text("OK"), tov::AlertActionStyle::Default, [](auto&) { postFullscreenAdNotification(); }));
            screen->presentViewController(alert, true);
        });
}

void ZKBatchCompressEndEmslViewController::didRemoveForGood()
{
    ZKBaseViewController::didRemoveForGood();
    // The switch is null if the view was never loaded. The files are then kept, as there was no
    // choice to act on.
    if (m_autoSaveSwitch && !m_autoSaveSwitch->isOn()) {
        for (const auto& model : m_videoAssetModels) {
            if (!model->destFilePath.empty())
                ZKFileManagerPaths::deleteFileAtPath(model->destFilePath);
        }
    }
    // Sent after the loop above, so listeners are told once the unwanted results have been dealt
    // with.
    tov::NotificationCenter::defaultCenter()->postNotificationName(kPopToRootNotification);
    // Runs off the main thread and captures nothing, so the cleanup neither blocks the screen
    // change nor keeps this screen alive.
    tov::DispatchQueue::global()->async([] { ZKFileEoesLibrary::shareInstance()->clearCacheDirectory(); });
}
