/*
 * Shows the albums as table rows and keeps them current. Loads start in configTableView, run on
 * the global queue and come back to the main queue in didLoadAlbums, which stores the list and
 * builds the table once. The row count, the cells and taps all go through
 * shouldPromotePellicornApp, and album rows through albumAtRow, so the extra first row shifts them
 * alike. Settings, selection and callbacks are read from the picker each time they are needed, and
 * most paths cope with it being absent.
 */
#include "picker/screens/FenwaAlbumPickerController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/ZKOSFenwaAlbumIccpCell.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"

namespace {

constexpr const char* kAlbumCellIdentifier = "FenwaAlbumCell";
constexpr const char* kCompanionCellIdentifier = "CellIdentifier";

}

// The constructor is protected, so std::make_shared could not reach it; this static member calls
// new itself. The object must be owned by a shared_ptr because shared_from_this is used
// throughout.
std::shared_ptr<FenwaAlbumPickerController> FenwaAlbumPickerController::create()
{
    return std::shared_ptr<FenwaAlbumPickerController>(new FenwaAlbumPickerController());
}

FenwaAlbumPickerController::~FenwaAlbumPickerController()
{
    // Covers a screen destroyed without didRemoveForGood having run. After that method the weak
    // pointer is empty, so nothing is unregistered twice.
    if (auto library = m_observedLibrary.lock())
        library->unregisterChangeObserver(this);
}

// Null when there is no navigation controller or it is of another class, so callers test the
// result before using it.
std::shared_ptr<ZKOSFenwaImagePickerIccpController> FenwaAlbumPickerController::picker() const
{
    return std::dynamic_pointer_cast<ZKOSFenwaImagePickerIccpController>(navigationController());
}

void FenwaAlbumPickerController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<FenwaAlbumPickerController>(shared_from_this());
    // Observing starts only if access is already granted when the view loads. The library is
    // remembered weakly, so that the same one is unregistered later and this screen does not keep
    // it alive.
    if (ZKOSFenwaImageIccpManager::manager()->authorizationStatusAuthorized()) {
        if (auto library = tov::PhotoLibrary::sharedPhotoLibrary()) {
            library->registerChangeObserver(std::static_pointer_cast<tov::PhotoLibraryChangeObserver>(self));
            m_observedLibrary = library;
        }
    }
    isFirstAppear = true;
    view()->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());
    // The button's handler holds the screen weakly, since the screen owns the button through its
    // navigation item and a strong capture would form a cycle.
    std::weak_ptr<FenwaAlbumPickerController> weak = self;
    auto close = tov::BarButtonItem::createWithImage(MyBundle::fenwa_imageNamedFromMyBundle("zkos_navigation_close"),
        tov::BarButtonItemStyle::Plain, [weak](tov::BarButtonItem&) {
            if (auto strong = weak.lock()) {
                if (auto p = strong->picker())
                    p->cancelButtonClick();
            }
        });
    close->accessibilityIdentifier = "picker.close";
    if (auto p = picker())
        close->setTintColor(p->barItemTextColor());
    navigationItem()->setRightBarButtonItem(close);
}

void FenwaAlbumPickerController::didRemoveForGood()
{
    if (auto library = m_observedLibrary.lock())
        library->unregisterChangeObserver(this);
    m_observedLibrary.reset();
}

void FenwaAlbumPickerController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    auto p = picker();
    if (p) {
        p->hideProgressHUD();
        // Images win when both kinds are allowed; with neither, the title stays as it was.
        if (p->allowPickingImage())
            setTitle(FenwaImagePicker::fenwa_localizedStringForKey("Photos"));
        else if (p->allowPickingVideo())
            setTitle(FenwaImagePicker::fenwa_localizedStringForKey("Videos"));
    }
    configTableView();
}

void FenwaAlbumPickerController::configTableView()
{
    auto manager = ZKOSFenwaImageIccpManager::manager();
    // Checked before the counter goes up or the progress display is shown, so a refused load
    // leaves neither behind.
    if (!manager->authorizationStatusAuthorized())
        return;
    auto p = picker();
    if (isFirstAppear && p)
        p->showProgressHUD();
    // The first load asks for the albums without their assets, and later loads ask for them too.
    // The flag is read here on the main thread and captured by value, so a change while the worker
    // runs does not affect this load.
    const bool fetchAssets = !isFirstAppear;
    // Raised before the work is queued and lowered in the main-queue block below. Both happen on
    // the main thread, so a plain int is enough.
    ++m_loadsInFlight;
    std::weak_ptr<FenwaAlbumPickerController> weak = std::static_pointer_cast<FenwaAlbumPickerController>(shared_from_this());
    tov::DispatchQueue::global()->async([weak, manager, fetchAssets] {
        // A list that has gone wants nothing any more.
        if (weak.expired())
            return;
        ZKOSFenwaImageIccpManager::AlbumModels albums;
        // The callback writes into a local by reference and the next statement moves that local
        // away, so this relies on the completion running before the call returns.
        manager->getAllAlbumsWithFetchAssetsCompletion(fetchAssets, [&albums](auto listed) { albums = std::move(listed); });
        tov::DispatchQueue::main()->async([weak, albums = std::move(albums)]() mutable {
            if (auto self = weak.lock()) {
                --self->m_loadsInFlight;
                self->didLoadAlbums(std::move(albums));
            }
        });
    });
}

// Takes a finished load on the main thread. On the first one it also starts the second load, then
// goes on to create the table from the quick list; later results only replace the list and reload.
void FenwaAlbumPickerController::didLoadAlbums(std::vector<std::shared_ptr<ZKOSFenwaAlbumIccpModel>> albums)
{
    auto p = picker();
    m_albumArr = std::move(albums);
    // Gives each album the picker's current selection, which its badge count depends on. Without a
    // picker an empty selection is set.
    for (const auto& album : m_albumArr)
        album->setSelectedModels(p ? p->selectedModels() : ZKOSFenwaAlbumIccpModel::AssetModels {});
    if (p)
        p->hideProgressHUD();
    if (isFirstAppear) {
        // Cleared before the call below, otherwise that load would again count as the first and
        // restart itself without end. Its result is posted to the main queue, so it cannot arrive
        // before the table is created here.
        isFirstAppear = false;
        configTableView();
    }
    if (m_tableView) {
        m_tableView->reloadData();
        return;
    }
    m_tableView = tov::TableView::create(view()->bounds(), tov::TableViewStyle::Plain);
    m_tableView->accessibilityIdentifier = "picker.albums";
    m_tableView->rowHeight = kRowHeight;
    // viewDidLayoutSubviews already starts the table below the safe area, so an automatic inset
    // would add that space a second time.
    m_tableView->contentInsetAdjustmentBehavior = tov::ScrollViewContentInsetAdjustment::Never;
    m_tableView->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());
    m_tableView->setTableFooterView(tov::View::create());
    auto self = std::static_pointer_cast<FenwaAlbumPickerController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<tov::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<tov::TableViewDelegate>(self));
    m_tableView->registerCellFactory(kAlbumCellIdentifier,
        [](const std::string& identifier) { return ZKOSFenwaAlbumIccpCell::create(tov::TableViewCellStyle::Default, identifier); });
    view()->addSubview(m_tableView);
    // The table was created with the full bounds; the layout pass requested here gives it its real
    // frame.
    view()->setNeedsLayout();
    // Runs once per table, since the reload path above returns earlier.
    if (p && p->albumPickerPageUIConfigBlock)
        p->albumPickerPageUIConfigBlock(m_tableView);
}

void FenwaAlbumPickerController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    if (!m_tableView)
        return;
    // The screen reaches under the translucent bar; the table starts below it.
    const tov::Rect b = view()->bounds();
    // With a height of 800 and a top inset of 100 the table gets y 100 and height 700. Limited
    // access moves it down by a further kLimitedTipSpace, and the clamp keeps the height from
    // going negative in a very short view.
    double top = view()->safeAreaInsets().top;
    if (ZKOSFenwaImageIccpManager::manager()->authorizationStatusLimited())
        top += ZKOSFenwaImagePickerIccpController::kLimitedTipSpace;
    m_tableView->setFrame({ 0, top, b.width(), std::max(0.0, b.height() - top) });
    if (auto p = picker(); p && p->albumPickerPageDidLayoutSubviewsBlock)
        p->albumPickerPageDidLayoutSubviewsBlock(m_tableView);
}

tov::StatusBarStyle FenwaAlbumPickerController::preferredStatusBarStyle() const
{
    if (auto p = picker())
        return p->preferredStatusBarStyle();
    return ViewController::preferredStatusBarStyle();
}

bool FenwaAlbumPickerController::shouldPromotePellicornApp() const
{
    // Without a picker the mode counts as 0, so the companion row is shown.
    auto p = picker();
    const int64_t mode = p ? p->currCompressMode() : 0;
    return mode != 2 && mode != 4;
}

std::shared_ptr<ZKOSFenwaAlbumIccpModel> FenwaAlbumPickerController::albumAtRow(int64_t row) const
{
    // With the companion row shown, row 0 becomes -1 and yields null, and row 3 becomes index 2.
    // Without it the row is the index.
    const int64_t index = shouldPromotePellicornApp() ? row - 1 : row;
    if (index < 0 || index >= static_cast<int64_t>(m_albumArr.size()))
        return nullptr;
    return m_albumArr[static_cast<size_t>(index)];
}

int64_t FenwaAlbumPickerController::tableViewNumberOfRowsInSection(tov::TableView&, int64_t)
{
    // Must agree with the shift in albumAtRow: five albums give six rows with the companion row
    // and five without.
    return static_cast<int64_t>(m_albumArr.size()) + (shouldPromotePellicornApp() ? 1 : 0);
}

std::shared_ptr<tov::TableViewCell> FenwaAlbumPickerController::tableViewCellForRowAtIndexPath(tov::TableView& tableView,
    const tov::IndexPath& indexPath)
{
    if (shouldPromotePellicornApp() && indexPath.row == 0) {
        // No factory is registered for this identifier here, so a cell is created when none can be
        // reused.
        auto cell = tableView.dequeueReusableCellWithIdentifier(kCompanionCellIdentifier);
        if (!cell)
            cell = tov::TableViewCell::create(tov::TableViewCellStyle::Value1, kCompanionCellIdentifier);
        cell->setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
        cell->textLabel()->setText(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Compress Non-Photo Library Files",
            "Compress Non-Photo Library Files"));
        cell->textLabel()->setFont(tov::Font::systemFont(16));
        return cell;
    }
    // The unchecked cast holds because the factory registered for this identifier in didLoadAlbums
    // creates this cell class. Registering another class under it would make the cast invalid.
    auto cell = std::static_pointer_cast<ZKOSFenwaAlbumIccpCell>(
        tableView.dequeueReusableCellWithIdentifierForIndexPath(kAlbumCellIdentifier, indexPath));
    cell->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());
    auto p = picker();
    if (p) {
        // The callbacks and the badge colour are set before the model, so whatever setModel
        // triggers already finds the current ones.
        cell->albumCellDidSetModelBlock = p->albumCellDidSetModelBlock;
        cell->albumCellDidLayoutSubviewsBlock = p->albumCellDidLayoutSubviewsBlock;
        cell->selectedCountButton()->setBackgroundColor(p->iconThemeColor);
    }
    if (auto album = albumAtRow(indexPath.row))
        cell->setModel(album);
    cell->setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void FenwaAlbumPickerController::tableViewDidSelectRowAtIndexPath(tov::TableView& tableView, const tov::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
    // Tested before the album lookup, because albumAtRow answers null for this row and the tap
    // would be dropped.
    if (shouldPromotePellicornApp() && indexPath.row == 0) {
        onJumpPellicornApp();
        return;
    }
    auto album = albumAtRow(indexPath.row);
    auto p = picker();
    if (!album || !p)
        return;
    // The grid receives the same album object the list holds, not a copy, along with this screen's
    // column count.
    auto grid = ZKOSFenwaPhotoPickerIccpController::create();
    grid->columnNumber = columnNumber;
    grid->model = album;
    p->pushViewController(grid, true);
}

void FenwaAlbumPickerController::onJumpPellicornApp()
{
    auto page = tov::StoreProductViewController::create();
    // The screen is the page's delegate so that productViewControllerDidFinish can dismiss it when
    // the user is done.
    page->setDelegate(std::static_pointer_cast<tov::StoreProductViewControllerDelegate>(
        std::static_pointer_cast<FenwaAlbumPickerController>(shared_from_this())));
    presentViewController(page, true);
    page->loadProductWithParameters(kPellicornAppStoreIdentifier);
}

void FenwaAlbumPickerController::productViewControllerDidFinish(tov::StoreProductViewController& controller)
{
    controller.dismissViewController(true);
}

void FenwaAlbumPickerController::photoLibraryDidChange(const tov::PhotoChange&)
{
    // Only a weak reference crosses to the main queue, so a pending change does not keep a closed
    // screen alive.
    std::weak_ptr<FenwaAlbumPickerController> weak = std::static_pointer_cast<FenwaAlbumPickerController>(shared_from_this());
    tov::DispatchQueue::main()->async([weak] {
        // A list under the grid reloads when it appears again anyway.
        if (auto self = weak.lock(); self && self->isViewInWindow())
            self->configTableView();
    });
}
