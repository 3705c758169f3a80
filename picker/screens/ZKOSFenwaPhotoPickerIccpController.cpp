/*
 * Runs the album grid's life on screen: wiring its collaborators, loading, fetching, layout,
 * library changes, sorting and filtering. A fetch hands a snapshot of the album's result to the
 * items object, whose answer comes back through itemsDidChange, which redraws the grid and the
 * bottom bar. Sort choices and library changes refresh the album's result first and then take that
 * same path, while a filter choice goes straight to the items object. The grid stays hidden while
 * it is redrawn and is shown again once any first scroll to the bottom is done.
 */
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"

#include "compression/engine/ZKCompressEmslManager.h"
#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TransitionCoordinator.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<ZKOSFenwaPhotoPickerIccpController> ZKOSFenwaPhotoPickerIccpController::create()
{
    // The grid must be owned by a shared_ptr before the weak pointer below can exist, so the
    // collaborators are built here and not in the constructor. Their callbacks hold the grid
    // weakly because the grid owns them; a strong pointer would form a cycle and keep the grid
    // alive for good.
    std::shared_ptr<ZKOSFenwaPhotoPickerIccpController> grid(new ZKOSFenwaPhotoPickerIccpController());
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = grid;
    grid->m_items = FenwaPhotoGridItems::create([weak](std::shared_ptr<ZKOSFenwaAlbumIccpModel> newCameraRoll) {
        if (auto self = weak.lock())
            self->itemsDidChange(std::move(newCameraRoll));
    });
    grid->m_dataSource = std::make_unique<FenwaPhotoGridDataSource>(
        grid->m_items, [weak] { return weak.lock() ? weak.lock()->picker() : nullptr; },
        [weak](const std::shared_ptr<ZKOSFenwaAssetIccpCell>& cell, const std::shared_ptr<ZKOSFenwaAssetIccpModel>& item, bool isSelected) {
            if (auto self = weak.lock())
                self->selectionHandler(cell, item, isSelected);
        },
        [weak](const std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController>& pager) {
            if (auto self = weak.lock())
                self->pushPhotoPrevireViewController(pager);
        });
    grid->m_done = FenwaPickerDoneRequests::create();
    grid->m_barItems = std::make_unique<FenwaPhotoGridBarItems>(weak, weak);
    return grid;
}

ZKOSFenwaPhotoPickerIccpController::~ZKOSFenwaPhotoPickerIccpController()
{
    // After didRemoveForGood the weak pointer is already reset, so the observer is not
    // unregistered twice. A library that no longer exists needs no unregistering.
    if (auto library = m_observedLibrary.lock())
        library->unregisterChangeObserver(this);
}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaPhotoPickerIccpController::picker() const
{
    // Null when the grid is in no navigation stack, or in one that is not the media picker, so
    // callers check the result before using it.
    return std::dynamic_pointer_cast<ZKOSFenwaImagePickerIccpController>(navigationController());
}

// ---- Loading and appearance.

void ZKOSFenwaPhotoPickerIccpController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = self;
    auto manager = ZKOSFenwaImageIccpManager::manager();
    // Changes are observed only when access was already granted as the view loads. The library is
    // remembered so that the unregistering later goes to the same object.
    if (manager->authorizationStatusAuthorized()) {
        if (auto library = tov::PhotoLibrary::sharedPhotoLibrary()) {
            library->registerChangeObserver(std::static_pointer_cast<tov::PhotoLibraryChangeObserver>(self));
            m_observedLibrary = library;
        }
    }
    auto p = picker();
    isFirstAppear = true;
    // The full-image choice is carried by the picker between screens: it is read here and written
    // back in viewWillDisappear.
    if (p)
        isSelectOriginalPhoto = p->isSelectOriginalPhoto;
    m_shouldScrollToBottom = true;
    view()->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());
    setTitle(model ? model->name : std::string());

    if (p) {
        m_barItems->install(*navigationItem(), *p, !p->viewControllers().empty(),
            { .close =
                    [weak] {
                        auto strong = weak.lock();
                        if (!strong)
                            return;
                        // A Done still collecting images would report after the cancel.
                        if (strong->m_done->isRunning()) {
                            // The cancel ends the image requests, while didEndDone puts this
                            // screen's own state back; both happen before the picker hears of the
                            // cancel.
                            strong->m_done->cancel();
                            strong->didEndDone();
                        }
                        if (auto p = strong->picker())
                            p->cancelButtonClick();
                    },
                .sort =
                    [weak](tov::BarButtonItem& item) {
                        if (auto strong = weak.lock())
                            strong->sortButtonClick(item);
                    },
                .back =
                    [weak] {
                        if (auto strong = weak.lock())
                            strong->navLeftBarButtonClick();
                    },
                .filter =
                    [weak](tov::BarButtonItem& item) {
                        if (auto strong = weak.lock())
                            strong->onFilterButtonTouched(item);
                    } });
    }

    // The camera cell needs the camera roll and one media kind that may be both taken and picked.
    // Allowing photos to be taken while only videos can be picked gives no camera cell.
    m_dataSource->setShowsCameraCell(p && model && model->isCameraRoll
        && ((p->allowTakePicture && p->allowPickingImage()) || (p->allowTakeVideo && p->allowPickingVideo())));
    ZKCompressEmslManager::shareInstance()->setupAudioSession();
    // The saved sort reaches the manager here, before viewWillAppear starts the first fetch.
    m_sort = FenwaPhotoGridSort::load(*tov::UserDefaults::standard());
    manager->setAssetSort(m_sort.sortType);
    manager->setSortAsc(m_sort.ascending);
}

void ZKOSFenwaPhotoPickerIccpController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Coming back from a pushed screen finds a fetch already started, so the items are kept and
    // not fetched again.
    if (!m_items->hasStartedFetching())
        fetchAssetModels();
    if (auto p = picker())
        p->isHiddenTopTip(false);
}

void ZKOSFenwaPhotoPickerIccpController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // From here on, fetchAssetModels shows no progress HUD and no longer asks for the camera roll
    // to be listed again.
    isFirstAppear = false;
}

void ZKOSFenwaPhotoPickerIccpController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (auto p = picker())
        p->isSelectOriginalPhoto = isSelectOriginalPhoto;
}

void ZKOSFenwaPhotoPickerIccpController::didRemoveForGood()
{
    // Unregisters as soon as the screen has left the stack, without waiting for the destructor,
    // which may run later if something still holds the grid.
    if (auto library = m_observedLibrary.lock())
        library->unregisterChangeObserver(this);
    m_observedLibrary.reset();
}

tov::StatusBarStyle ZKOSFenwaPhotoPickerIccpController::preferredStatusBarStyle() const
{
    if (auto p = picker())
        return p->preferredStatusBarStyle();
    return ViewController::preferredStatusBarStyle();
}

// ---- Fetching.

void ZKOSFenwaPhotoPickerIccpController::fetchAssetModels()
{
    auto p = picker();
    // The HUD appears only while there is nothing to show yet; initSubviews takes it down when the
    // items arrive.
    if (isFirstAppear && (!model || model->models.empty()) && p)
        p->showProgressHUD();
    // The camera roll the picker opens on comes unlisted: its first fetch lists it, once.
    const bool refetchCameraRoll = p && isFirstAppear && model && model->isCameraRoll
        && (!p->sortAscendingByModificationDate() || !model->isListed());
    // The album's result is a snapshot the worker may read; the album stays on main.
    std::optional<tov::FetchResult<tov::PhotoAsset>> result;
    // Without an album the result stays empty (nullopt), and the fetch is still started.
    if (model)
        result = model->result();
    m_items->fetch(std::move(result), refetchCameraRoll);
}

void ZKOSFenwaPhotoPickerIccpController::itemsDidChange(std::shared_ptr<ZKOSFenwaAlbumIccpModel> newCameraRoll)
{
    // Null means that the album was not listed anew, and the current model stays. A new one is
    // taken over before the redraw, so that everything after it sees the same album.
    if (newCameraRoll)
        model = std::move(newCameraRoll);
    m_barItems->showFilterType(m_items->filterType());
    initSubviews();
}

void ZKOSFenwaPhotoPickerIccpController::reloadAndFilterModelsBasedOnBitrate() { m_items->reloadAndFilterModelsBasedOnBitrate(); }

void ZKOSFenwaPhotoPickerIccpController::initSubviews()
{
    if (auto p = picker())
        p->hideProgressHUD();
    // The selection marks are set before the grid reloads, so the cells are drawn with them. The
    // grid can be hidden only after configCollectionView, which creates it on the first pass;
    // prepareScrollCollectionViewToBottom then takes care of showing it again.
    checkSelectedModels();
    configCollectionView();
    collectionView()->setHidden(true);
    configBottomToolBar();
    prepareScrollCollectionViewToBottom();
}

void ZKOSFenwaPhotoPickerIccpController::checkSelectedModels()
{
    auto p = picker();
    // The selection is passed on as asset identifiers, so matching does not depend on the picker
    // and the grid sharing the same model objects. Without a picker the list is empty.
    std::vector<std::string> selected;
    if (p) {
        for (const auto& item : p->selectedModels()) {
            if (item && item->asset)
                selected.push_back(item->asset->localIdentifier);
        }
    }
    m_items->markSelected(selected);
}

void ZKOSFenwaPhotoPickerIccpController::configCollectionView()
{
    // The view is created once, when the first items arrive, and later passes only reload it. It
    // starts at the full bounds; the layout requested here gives it its real frame.
    if (!m_gridView) {
        auto self = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
        m_gridView = FenwaPhotoGridView::create(view()->bounds(), self, self);
        view()->addSubview(m_gridView->collectionView());
        view()->setNeedsLayout();
    } else {
        m_gridView->collectionView()->reloadData();
    }
    // With a camera cell the grid is never empty, so the no-data label is left alone.
    if (!m_dataSource->showsCameraCell())
        m_gridView->setShowsNoData(m_items->models().empty());
}

void ZKOSFenwaPhotoPickerIccpController::prepareScrollCollectionViewToBottom()
{
    // An empty album leaves the flag set, so the scroll waits for the first pass that has items.
    if (m_shouldScrollToBottom && !m_items->models().empty()) {
        std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak
            = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
        // The batch changes nothing; it is used for its completion, which runs once the collection
        // view has taken in the reloaded items, so the scroll target exists.
        collectionView()->performBatchUpdates([] {}, [weak](bool) {
            if (auto self = weak.lock())
                self->scrollCollectionViewToBottom(); });
        // The grid is still hidden at this point; scrollCollectionViewToBottom shows it, so the
        // user does not see it jump.
        return;
    }
    collectionView()->setHidden(false);
}

void ZKOSFenwaPhotoPickerIccpController::scrollCollectionViewToBottom()
{
    auto p = picker();
    int64_t item = 0;
    // In ascending order the target is the last cell. With 20 items that is index 19, or index 20
    // when the camera cell makes it 21 cells. In any other order it stays 0, the first cell.
    if (p && p->sortAscendingByModificationDate()) {
        item = static_cast<int64_t>(m_items->models().size());
        if (!m_dataSource->showsCameraCell())
            item -= 1;
    }
    // Guards against an index outside the grid, such as -1 when there are no items and no camera
    // cell.
    if (item >= 0 && item < collectionView()->numberOfItemsInSection(0))
        collectionView()->scrollToItemAtIndexPath(tov::IndexPath::forItem(item, 0), tov::CollectionViewScrollPositionBottom, false);
    // Cleared after one scroll, so later fetches, sorts and filters do not move the grid to the
    // bottom again.
    m_shouldScrollToBottom = false;
    collectionView()->setHidden(false);
}

// ---- Layout.

void ZKOSFenwaPhotoPickerIccpController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    auto p = picker();
    const tov::Rect b = view()->bounds();
    // The bar extends through the bottom safe area, so its height includes that inset.
    const double barHeight = kToolBarHeight + FenwaCommonTools::fenwa_safeAreaInsets().bottom;
    const bool showSelectBtn = p && p->showSelectBtn();
    // The screen reaches under the translucent navigation bar; the grid starts below it.
    double top = view()->safeAreaInsets().top;
    // In a view 800 high with a top inset of 90 and a bar of 84, the grid gets 626; without select
    // buttons there is no bar to leave room for and it gets 710.
    double height = b.height() - top - (showSelectBtn ? barHeight : 0);
    if (ZKOSFenwaImageIccpManager::manager()->authorizationStatusLimited()) {
        // The tip for limited access takes its space from the top: the grid moves down and shrinks
        // by the same amount, so its bottom edge stays where it was.
        top += ZKOSFenwaImagePickerIccpController::kLimitedTipSpace;
        height -= ZKOSFenwaImagePickerIccpController::kLimitedTipSpace;
    }
    if (m_gridView)
        m_gridView->layout({ 0, top, b.width(), std::max(0.0, height) }, columnNumber);
    if (m_bottomBar) {
        double barTop = b.height() - barHeight;
        if (p && p->isNavigationBarHidden())
            barTop -= FenwaCommonTools::fenwa_statusBarHeight();
        m_bottomBar->layout(b.width(), barTop, barHeight);
    }
    // Thumbnails are asked for at the pixels the cells cover on this screen.
    ZKOSFenwaImageIccpManager::setScreenPixelScale(tov::Screen::main().scale());
    if (p) {
        ZKOSFenwaImageIccpManager::manager()->setPhotoWidth(p->photoWidth());
        // The block runs last, so the views it receives already have the frames of this pass.
        if (p->photoPickerPageDidLayoutSubviewsBlock)
            p->photoPickerPageDidLayoutSubviewsBlock(pageViews());
    }
}

void ZKOSFenwaPhotoPickerIccpController::viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator)
{
    ViewController::viewWillTransitionToSize(size, coordinator);
    // The row is remembered before the size changes, while the grid still has its old layout.
    if (m_gridView)
        m_gridView->rememberFirstRow();
    m_barItems->dismissShownMenu();
}

void ZKOSFenwaPhotoPickerIccpController::navLeftBarButtonClick()
{
    if (auto nav = navigationController())
        nav->popViewController(true);
}

// ---- Cells.

int64_t ZKOSFenwaPhotoPickerIccpController::collectionViewNumberOfItemsInSection(tov::CollectionView&, int64_t)
{
    return m_dataSource->numberOfItems();
}

std::shared_ptr<tov::CollectionViewCell> ZKOSFenwaPhotoPickerIccpController::collectionViewCellForItemAtIndexPath(
    tov::CollectionView& collectionView, const tov::IndexPath& indexPath)
{
    return m_dataSource->cellForItemAtIndexPath(collectionView, indexPath);
}

void ZKOSFenwaPhotoPickerIccpController::collectionViewDidSelectItemAtIndexPath(tov::CollectionView& collectionView,
    const tov::IndexPath& indexPath)
{
    // The collection view's own selection is cleared at once; which assets are chosen is tracked
    // by the picker, not by the collection view.
    collectionView.deselectItemAtIndexPath(indexPath, false);
    m_dataSource->tapItemAtIndexPath(indexPath);
}

tov::ModalPresentationStyle ZKOSFenwaPhotoPickerIccpController::adaptivePresentationStyleForPresentationController(
    tov::PresentationController&, const tov::TraitCollection&)
{
    // None keeps a popover a popover in compact widths, where it would otherwise adapt to a
    // full-screen style.
    return tov::ModalPresentationStyle::None;
}

// ---- Library changes.

void ZKOSFenwaPhotoPickerIccpController::photoLibraryDidChange(const tov::PhotoChange&)
{
    // Called on the library's queue, so only the atomic flags may be read here; the album and the
    // items are touched on main.
    if (m_isSavingMedia || m_isFetchingMedia)
        return;
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    tov::DispatchQueue::main()->async([weak] {
        auto self = weak.lock();
        // A Done may have started while this change travelled to main.
        if (!self || self->m_isSavingMedia || self->m_isFetchingMedia || !self->model)
            return;
        // The album's result is refreshed first because fetchAssetModels takes its snapshot from
        // it; the other way round the fetch would list the old contents.
        self->model->refreshFetchResult();
        self->fetchAssetModels();
    });
}

// ---- Sort and filter.

void ZKOSFenwaPhotoPickerIccpController::sortButtonClick(tov::BarButtonItem& item)
{
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    m_barItems->showSortMenu(item, [weak](int64_t row) {
        if (auto self = weak.lock())
            self->sortHandler(row);
    });
}

void ZKOSFenwaPhotoPickerIccpController::sortHandler(int64_t row)
{
    m_sort = m_sort.afterChoosing(row);
    auto manager = ZKOSFenwaImageIccpManager::manager();
    // The manager and the album's result both take the new order before the fetch starts, since
    // the fetch works from a snapshot of that result.
    manager->setAssetSort(m_sort.sortType);
    manager->setSortAsc(m_sort.ascending);
    if (model)
        model->refreshFetchResultWithOptions(m_sort.fetchOptions(FenwaImagePickerConfig::sharedInstance()->snapshot()));
    // The items object is told of the sort change before the fetch that carries it out.
    m_items->noteSortChange();
    fetchAssetModels();
    // Saved so that the next grid to load starts with this order.
    m_sort.save(*tov::UserDefaults::standard());
}

void ZKOSFenwaPhotoPickerIccpController::onFilterButtonTouched(tov::BarButtonItem& item)
{
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    // The current filter type goes along with the request, and the chosen row comes back through a
    // weak pointer, so an open menu does not keep the grid alive.
    m_barItems->showFilterMenu(item, m_items->filterType(), [weak](int64_t row) {
        if (auto self = weak.lock())
            self->filterHandler(row);
    });
}

void ZKOSFenwaPhotoPickerIccpController::filterHandler(int64_t row)
{
    // Nothing is redrawn here: the filtered items come back through itemsDidChange, as fetched
    // ones do.
    m_items->setFilterType(row);
}
