/*
 * Lists the segments a split has written, plays a tapped one, and saves one or all of them to the
 * photo library. The rows, the save-all pass and the list of edited paths come from
 * m_zkAssetModels, which has to be filled before the view loads because viewDidLoad notes the
 * paths just once. Both ways of saving go through saveModel, which shows a failure itself and
 * reports the outcome to its caller's done. When the screen is removed for good, it posts the
 * pop-to-root notification and has the cache directory cleared in the background.
 */
#include "editing/screens/ZKSplitVideoEndDoesViewController.h"

#include "compression/engine/ZKEditedVideoAsset.h"
#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKSplitVideoDoesTableViewCell.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKFileEoesLibrary.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKMemoryEorsUtil.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/mediakit/PlayerViewController.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>

using namespace tov;

namespace {

constexpr double kToastSeconds = 1;
constexpr double kSaveAllButtonSize = 50;
constexpr const char* kBackground = "#272627";

std::string appText(const std::string& text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

// Asks a different class than appText does, so a text has to go through the helper whose class
// knows its key. Both pass the text as key and as default.
std::string localized(const std::string& text)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

std::shared_ptr<Label> makeCaption(double size)
{
    auto label = Label::create();
    label->setFont(Font::systemFont(size));
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.3);
    return label;
}

}

std::shared_ptr<ZKSplitVideoEndDoesViewController> ZKSplitVideoEndDoesViewController::create()
{
    return std::shared_ptr<ZKSplitVideoEndDoesViewController>(new ZKSplitVideoEndDoesViewController());
}

// Needs a shared_ptr that already owns the screen, as create() provides, so it must not be called
// from a constructor or destructor.
std::shared_ptr<ZKSplitVideoEndDoesViewController> ZKSplitVideoEndDoesViewController::self()
{
    return std::static_pointer_cast<ZKSplitVideoEndDoesViewController>(shared_from_this());
}

std::string ZKSplitVideoEndDoesViewController::saveFailedMessage(uint64_t segmentBytes)
{
    // Free space is mentioned only when twice the segment's size is not available: a 300 MB
    // segment adds the phrase if there is no room for 600 MB. Otherwise the message is just the
    // failure word.
    std::string message = localized("Failed");
    if (!ZKMemoryEorsUtil::hasEnoughSpaceForConvert(segmentBytes * 2))
        message = ZKLocalizeEoesUtil::joinedPhrases(message, localized("Free space") + ": " + ZKMemoryEorsUtil::freeDiskSpaceInString());
    return message;
}

void ZKSplitVideoEndDoesViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(appText("After split"));
    // Handlers hold the screen weakly. The screen owns the save-all button, so a strong pointer in
    // its action would form a cycle and the screen would never be freed.
    std::weak_ptr<ZKSplitVideoEndDoesViewController> weakSelf = self();
    navigationItem()->setLeftBarButtonItem(BarButtonItem::createWithImage(ImageResources::named("zkos_navi_eoes_back"), BarButtonItemStyle::Plain,
        [weakSelf](BarButtonItem&) {
            if (auto screen = weakSelf.lock())
                screen->onBackBarItemTouched();
        }));
    const Color background = ZKColorConstructors::colorWithHexRGB(kBackground);
    view()->setBackgroundColor(background);

    m_tableView = TableView::create(view()->bounds());
    // The factory has to make this row type, because tableViewCellForRowAtIndexPath casts what it
    // dequeues under this identifier without a check.
    m_tableView->registerCellFactory(ZKSplitVideoDoesTableViewCell::kReuseIdentifier,
        [](const std::string& identifier) { return ZKSplitVideoDoesTableViewCell::create(identifier); });
    m_tableView->rowHeight = ZKSplitVideoDoesTableViewCell::kRowHeight;
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self()));
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self()));
    m_tableView->setBackgroundColor(background);
    m_tableView->allowsSelection = false;
    m_tableView->separatorColor = Color::lightGray();
    m_tableView->setTableFooterView(View::create());
    view()->addSubview(m_tableView);

    m_bottomView = View::create();
    m_bottomView->setBackgroundColor(background);
    m_saveAllButton = Button::create();
    m_saveAllButton->setImage(ImageResources::named("zkos_compressed_eoes_save"), ControlStateNormal);
    m_saveAllButton->imageView()->setContentMode(ContentMode::ScaleAspectFit);
    m_saveAllButton->setTitle("", ControlStateNormal);
    m_saveAllButton->accessibilityIdentifier = "saveAll";
    m_saveAllButton->addAction(
        [weakSelf](Control&) {
            if (auto screen = weakSelf.lock())
                screen->onSaveButtonTouched();
        },
        ControlEventTouchUpInside);
    m_saveLabel = makeCaption(12);
    m_saveLabel->setText(appText("Save to Photos"));
    m_afterCachedLabel = makeCaption(12);
    m_afterCachedLabel->setText(appText("Cached to local path: /My Creation"));
    for (const auto& part : std::initializer_list<std::shared_ptr<View>> { m_saveAllButton, m_saveLabel, m_afterCachedLabel })
        m_bottomView->addSubview(part);
    view()->addSubview(m_bottomView);

    // Taken by reference so that the paths land in the manager's own list. They are added to what
    // is there, and models that are null or have no file path are skipped.
    auto& paths = ZKAskForRateEorsManager::shareInstance()->lastEditFilePaths();
    for (const auto& model : m_zkAssetModels) {
        if (model && !model->destFilePath.empty())
            paths.push_back(model->destFilePath);
    }
}

void ZKSplitVideoEndDoesViewController::setBannerAdViewHeight(double height)
{
    // The height is only stored here; the layout pass asked for next moves the bar up by it and
    // shortens the table.
    m_bottomViewConstraint = height;
    view()->setNeedsLayout();
}

void ZKSplitVideoEndDoesViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    const Size size = view()->bounds().size;
    const double bottom = view()->safeAreaInsets().bottom;
    // The bar sits above the safe area and the banner, and the table gets what is left. With a
    // height of 800, an inset of 34 and a banner of 50, the bar ends at 716. A view too short for
    // all this puts the bar at 0 and gives the table no height.
    const double barY = std::max(size.height - bottom - m_bottomViewConstraint - kBottomBarHeight, 0.0);
    m_bottomView->setFrame({ 0, barY, size.width, kBottomBarHeight });
    m_tableView->setFrame({ 0, 0, size.width, barY });
    // Stacked from the top of the bar: the button covers 8 to 58, the first caption 60 to 76 and
    // the second 78 to 94.
    m_saveAllButton->setFrame({ (size.width - kSaveAllButtonSize) / 2, 8, kSaveAllButtonSize, kSaveAllButtonSize });
    m_saveLabel->setFrame({ 16, m_saveAllButton->frame().maxY() + 2, size.width - 32, 16 });
    m_afterCachedLabel->setFrame({ 16, m_saveLabel->frame().maxY() + 2, size.width - 32, 16 });
}

int64_t ZKSplitVideoEndDoesViewController::tableViewNumberOfRowsInSection(TableView&, int64_t)
{
    return static_cast<int64_t>(m_zkAssetModels.size());
}

std::shared_ptr<TableViewCell> ZKSplitVideoEndDoesViewController::tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<ZKSplitVideoDoesTableViewCell>(
        table.dequeueReusableCellWithIdentifierForIndexPath(ZKSplitVideoDoesTableViewCell::kReuseIdentifier, indexPath));
    // The sign is tested before the cast, since a negative row would turn into a huge index.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < m_zkAssetModels.size())
        cell->setModel(m_zkAssetModels[static_cast<size_t>(indexPath.row)]);
    cell->setDelegate(std::static_pointer_cast<ZKSplitVideoDoesTableViewCellDelegate>(self()));
    return cell;
}

std::optional<double> ZKSplitVideoEndDoesViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&)
{
    return ZKSplitVideoDoesTableViewCell::kRowHeight;
}

void ZKSplitVideoEndDoesViewController::splitVideoTableViewCellAfterPlayTouched(ZKSplitVideoDoesTableViewCell& cell)
{
    if (!cell.model())
        return;
    auto player = Player::createWithURL(cell.model()->destFilePath);
    auto screen = PlayerViewController::create();
    presentViewController(screen, true);
    screen->setPlayer(player);
    player->play();
}

void ZKSplitVideoEndDoesViewController::saveModel(const std::shared_ptr<ZKAssetEmslModel>& model, std::function<void(bool)> done)
{
    // The segment takes over the location, creation date and favourite mark of the video it was
    // cut from. Without a source asset it is saved with no location or date and not as a
    // favourite.
    const auto source = model->asset;
    std::weak_ptr<ZKSplitVideoEndDoesViewController> weakSelf = self();
    const uint64_t bytes = model->afterRealFileSize;
    ZKOSCustomPhotoCataAlbum::saveVideoWithUrlWithLocationCreationDateFavoriteToAlbumCompletionFailure(
        PhotoLibrary::sharedPhotoLibrary(),
        model->destFilePath, source ? source->location : std::nullopt, source ? source->creationDate : std::nullopt,
        source && source->favorite, ZKSaveVideoFileEserViewController::albumNameForAsset(source),
        [done](std::shared_ptr<const PhotoAsset> asset) {
            // A success that brings no asset still counts as saved; there is just no identifier to
            // record.
            if (asset)
                ZKEditedVideoAsset::addSplitVideoForId(asset->localIdentifier);
            done(true);
        },
        [weakSelf, bytes, done](std::optional<Error>) {
            // Without access this comes at once, on this thread; otherwise on main.
            if (auto screen = weakSelf.lock())
                screen->showToastMessageAutoDismissAfter(saveFailedMessage(bytes), kToastSeconds);
            // Reported even when the screen is gone, and after the failure toast, so callers need
            // not show one of their own.
            done(false);
        });
}

void ZKSplitVideoEndDoesViewController::splitVideoTableViewCellSaveTouched(ZKSplitVideoDoesTableViewCell& cell)
{
    TOV_ASSERT_MAIN_THREAD("ZKSplitVideoEndDoesViewController::splitVideoTableViewCellSaveTouched");
    if (!cell.model())
        return;
    std::weak_ptr<ZKSplitVideoEndDoesViewController> weakSelf = self();
    // Only success is handled here because saveModel has already told the user about a failure.
    saveModel(cell.model(), [weakSelf](bool saved) {
        auto screen = weakSelf.lock();
        if (screen && saved)
            screen->showToastMessageAutoDismissAfter(appText("Saved to the Photos app"), kToastSeconds);
    });
}

void ZKSplitVideoEndDoesViewController::onSaveButtonTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKSplitVideoEndDoesViewController::onSaveButtonTouched");
    if (m_zkAssetModels.empty())
        return;
    // Disabled before the first save starts, because a failure can report at once, inside the loop
    // below; disabling afterwards could undo the re-enabling and leave the button off.
    m_saveAllButton->setEnabled(false);
    // One pass: the button comes back once every save has reported, so a second pass
    // cannot start while this one runs.
    struct Pass {
        size_t total { 0 };
        size_t reported { 0 };
        size_t saved { 0 };
    };
    auto pass = std::make_shared<Pass>();
    // The total is fixed before the loop for the same reason. If it grew with each save, a first
    // of three segments failing at once would make 1 of 1 and end the pass early.
    pass->total = m_zkAssetModels.size();
    std::weak_ptr<ZKSplitVideoEndDoesViewController> weakSelf = self();
    for (const auto& model : m_zkAssetModels) {
        saveModel(model, [weakSelf, pass](bool saved) {
            ++pass->reported;
            if (saved)
                ++pass->saved;
            auto screen = weakSelf.lock();
            if (!screen)
                return;
            // One toast for the whole pass, and only if nothing failed: with two of three saved,
            // saved stops at 2 while reported reaches 3, so the button returns without this
            // message.
            if (saved && pass->saved == pass->total)
                screen->showToastMessageAutoDismissAfter(appText("Saved to the Photos app"), kToastSeconds);
            if (pass->reported == pass->total)
                screen->m_saveAllButton->setEnabled(true);
        });
    }
    // Counts one use per pass, however many segments it has, and does so without waiting for the
    // saves to finish or succeed.
    auto rating = ZKAskForRateEorsManager::shareInstance();
    rating->setCoreFuncUseCount(rating->coreFuncUseCount() + 1);
    NotificationCenter::defaultCenter()->postNotificationName(ZKBaseViewController::kShouldShowFullscreenAdNotification);
}

void ZKSplitVideoEndDoesViewController::onBackBarItemTouched()
{
    if (auto stack = navigationController())
        stack->popToRootViewController(true);
}

void ZKSplitVideoEndDoesViewController::didRemoveForGood()
{
    ZKBaseViewController::didRemoveForGood();
    // A repeated call stops here, so the notification and the clearing happen once. The flag is
    // set before posting, so an observer that leads back here finds it set.
    if (m_left)
        return;
    m_left = true;
    NotificationCenter::defaultCenter()->postNotificationName(ZKSaveVideoFileEserViewController::kPopToRootNotification);
    // Runs on a global queue to keep file work off the calling thread, and captures nothing, so it
    // does not depend on the screen's life.
    DispatchQueue::global()->async([] { ZKFileEoesLibrary::shareInstance()->clearCacheDirectory(); });
}
