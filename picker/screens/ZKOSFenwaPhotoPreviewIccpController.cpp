/*
 * Shows picker items as full-screen pages that scroll sideways, and reports the outcome through
 * callback blocks. Loading the view fills the item list if it is empty, then builds the pages and
 * the two bars. Scrolling sets the page in m_pages, and the current model, the buttons and the
 * counts follow from that page. The selection itself lives in the picker: the pager edits it and
 * reads it back on each state refresh. Download and iCloud answers arrive later through weak
 * references, and a finished download can resume a Done that was waiting for it.
 */
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"

#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/FenwaGifPreviewCell.h"
#include "picker/screens/FenwaVideoPreviewCell.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/UIViewFenwaLayout.h"
#include "picker/screens/ZKOSFenwaImageCropIccpManager.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpCell.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpView.h"
#include "picker/screens/internal/FenwaPhotoPreviewBarStyle.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

using namespace FenwaPhotoPreviewBarStyle;

std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController> ZKOSFenwaPhotoPreviewIccpController::create()
{
    return std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController>(new ZKOSFenwaPhotoPreviewIccpController());
}

ZKOSFenwaPhotoPreviewIccpController::~ZKOSFenwaPhotoPreviewIccpController() = default;

std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController> ZKOSFenwaPhotoPreviewIccpController::self()
{
    return std::static_pointer_cast<ZKOSFenwaPhotoPreviewIccpController>(shared_from_this());
}

// Null when the pager is not inside a navigation controller of the picker's type, so callers check
// the result before using it.
std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaPhotoPreviewIccpController::picker() const
{
    return std::dynamic_pointer_cast<ZKOSFenwaImagePickerIccpController>(navigationController());
}

// Mirrors the page number in right-to-left layouts: with 5 models, page 1 gives 5 - 1 - 1 = 3. The
// methods in this class use m_pages.page() directly, so this value must not be used to index
// models.
int64_t ZKOSFenwaPhotoPreviewIccpController::currentIndex() const
{
    if (FenwaCommonTools::fenwa_isRightToLeftLayout())
        return static_cast<int64_t>(models.size()) - 1 - m_pages.page();
    return m_pages.page();
}

// Records that a caller chose the value, even if it is false, so that viewDidLoad() does not take
// the picker's value instead.
void ZKOSFenwaPhotoPreviewIccpController::setIsSelectOriginalPhoto(bool value)
{
    m_isSelectOriginalPhoto = value;
    m_isSelectOriginalPhotoSet = true;
}

// Null for a page outside the list, which includes an empty list at page 0. Callers rely on this
// instead of checking the range themselves.
ZKOSFenwaPhotoPreviewIccpController::AssetModel ZKOSFenwaPhotoPreviewIccpController::currentModel() const
{
    const int64_t page = m_pages.page();
    if (page < 0 || page >= static_cast<int64_t>(models.size()))
        return nullptr;
    return models[static_cast<size_t>(page)];
}

std::shared_ptr<ZKOSFenwaAssetPreviewIccpCell> ZKOSFenwaPhotoPreviewIccpController::currentCell() const
{
    if (!m_collectionView)
        return nullptr;
    return std::dynamic_pointer_cast<ZKOSFenwaAssetPreviewIccpCell>(m_collectionView->cellForItemAtIndexPath(tov::IndexPath::forItem(m_pages.page(), 0)));
}

// True when the pager is the picker's one and only screen. Deselecting then also changes the
// pager's own result lists, and Back closes the whole picker.
bool ZKOSFenwaPhotoPreviewIccpController::isPreviewOnlyMode() const
{
    auto imagePicker = picker();
    return imagePicker && imagePicker->viewControllers().size() == 1 && imagePicker->viewControllers().front().get() == this;
}

// The distance from one page to the next, which is the view's width plus the gap. It is 0 until
// the view has loaded, so code that divides by it has to check first.
double ZKOSFenwaPhotoPreviewIccpController::pageWidth() const
{
    return viewIfLoaded() ? viewIfLoaded()->bounds().size.width + kPageGap : 0;
}

// MARK: Building

void ZKOSFenwaPhotoPreviewIccpController::viewDidLoad()
{
    tov::ViewController::viewDidLoad();
    // This is a setting on the shared manager, not on the pager. viewWillDisappear() switches it
    // off again, so the two calls belong together.
    ZKOSFenwaImageIccpManager::manager()->setShouldFixOrientation(true);
    auto imagePicker = picker();
    if (imagePicker && !m_isSelectOriginalPhotoSet)
        m_isSelectOriginalPhoto = imagePicker->isSelectOriginalPhoto;
    // Items given by the caller win; the picker's selection is used when there are none. This has
    // to happen before the collection view is built, because its content size is computed from the
    // models.
    if (models.empty() && imagePicker) {
        models = imagePicker->selectedModels();
        setPreviewAssets(imagePicker->selectedAssets());
    }
    // The hook comes last because it is handed the views that these three calls create.
    configCollectionView();
    configCustomNaviBar();
    configBottomToolBar();
    view()->setClipsToBounds(true);
    callPageHook(0);
}

void ZKOSFenwaPhotoPreviewIccpController::configCollectionView()
{
    m_layout = tov::CollectionViewFlowLayout::create();
    m_layout->scrollDirection = tov::CollectionViewScrollDirection::Horizontal;
    const tov::Size size = view()->bounds().size;
    m_layout->itemSize = { size.width + kPageGap, size.height };
    m_layout->minimumInteritemSpacing = 0;
    m_layout->minimumLineSpacing = 0;
    // Each page is one gap wider than the screen, and the collection view starts half a gap to the
    // left. Page content is therefore centred on screen, and the gap shows up only between pages
    // during a swipe.
    m_collectionView = tov::CollectionView::create({ { -kPageGap / 2, 0 }, { size.width + kPageGap, size.height } }, m_layout);
    m_collectionView->setBackgroundColor(tov::Color(0, 0, 0));
    m_collectionView->pagingEnabled = true;
    m_collectionView->scrollsToTop = false;
    m_collectionView->showsHorizontalScrollIndicator = false;
    m_collectionView->contentInsetAdjustmentBehavior = tov::ScrollViewContentInsetAdjustment::Never;
    m_collectionView->setContentSize({ static_cast<double>(models.size()) * (size.width + kPageGap), 0 });
    m_collectionView->registerCellFactory(kPhotoCellIdentifier, [](const std::string& id) { return ZKOSFenwaPhotoPreviewIccpCell::create(id); });
    m_collectionView->registerCellFactory(kVideoCellIdentifier, [](const std::string& id) { return FenwaVideoPreviewCell::create(id); });
    m_collectionView->registerCellFactory(kGifCellIdentifier, [](const std::string& id) { return FenwaGifPreviewCell::create(id); });
    auto me = self();
    // The aliasing constructor gives a pointer to the interface part of this object that shares
    // the controller's own reference count, so no second owner is created.
    m_collectionView->setDataSource(std::shared_ptr<tov::CollectionViewDataSource>(me, static_cast<tov::CollectionViewDataSource*>(this)));
    m_collectionView->setDelegate(std::shared_ptr<tov::CollectionViewDelegate>(me, static_cast<tov::CollectionViewDelegate*>(this)));
    if (auto imagePicker = picker(); imagePicker && imagePicker->scaleAspectFillCrop && imagePicker->allowCrop())
        m_collectionView->setScrollEnabled(false);
    view()->addSubview(m_collectionView);
}

// Calls one of the picker's customization hooks: 0 after building, 1 after layout, any other value
// after a state refresh. A missing picker or unset hook is skipped. Some of the views passed may
// be null, such as the Full image button when it was not created.
void ZKOSFenwaPhotoPreviewIccpController::callPageHook(int which) const
{
    auto imagePicker = picker();
    if (!imagePicker)
        return;
    const auto& hook = which == 0 ? imagePicker->photoPreviewPageUIConfigBlock
        : which == 1              ? imagePicker->photoPreviewPageDidLayoutSubviewsBlock
                                  : imagePicker->photoPreviewPageDidRefreshStateBlock;
    if (!hook)
        return;
    ZKOSFenwaImagePickerIccpController::PhotoPreviewPageViews views { m_collectionView, m_naviBar, m_backButton, m_selectButton,
        m_indexLabel, m_toolBar, m_originalPhotoButton, m_originalPhotoLabel, m_doneButton, m_numberImageView, m_numberLabel };
    hook(views);
}

// MARK: Layout and appearance

void ZKOSFenwaPhotoPreviewIccpController::viewDidLayoutSubviews()
{
    tov::ViewController::viewDidLayoutSubviews();
    auto imagePicker = picker();
    const double width = view()->bounds().size.width;
    const double height = view()->bounds().size.height;
    // A view as tall as the screen lies under the status bar and needs room for it; a shorter one
    // does not. With a 47 point status bar the buttons start at 47 - 10 = 37, and in a shorter
    // view at 10.
    const bool isFullScreen = height == tov::Screen::main().bounds().size.height;
    const double statusBar = isFullScreen ? FenwaCommonTools::fenwa_statusBarHeight() : 0;
    const double navigationBar = imagePicker ? imagePicker->navigationBar()->contentHeight() : kBarHeight;
    m_naviBar->setFrame({ { 0, 0 }, { width, statusBar + navigationBar } });
    const double buttonTop = isFullScreen ? statusBar - 10 : 10;
    m_backButton->setFrame({ { 10, buttonTop }, { kBarButtonSide, kBarButtonSide } });
    m_selectButton->setFrame({ { width - 56, buttonTop }, { kBarButtonSide, kBarButtonSide } });
    m_indexLabel->setFrame(m_selectButton->frame());

    m_layout->itemSize = { width + kPageGap, height };
    m_layout->minimumInteritemSpacing = 0;
    m_layout->minimumLineSpacing = 0;
    m_collectionView->setFrame({ { -kPageGap / 2, 0 }, { width + kPageGap, height } });
    m_collectionView->setCollectionViewLayout(m_layout);
    // Restores the position saved before a size change. An offset of 840 at a stride of 420 was
    // saved as 2 pages, and becomes 2 times the new stride here. Clearing the value keeps later
    // layout passes from pulling the user back to that page.
    if (m_offsetItemCount > 0) {
        m_collectionView->setContentOffset({ m_offsetItemCount * (width + kPageGap), 0 });
        m_offsetItemCount = 0;
    }
    // Pages take the crop rectangle when they are configured, so while cropping they are
    // configured again after a layout change.
    if (imagePicker && imagePicker->allowCrop())
        m_collectionView->reloadData();

    const double bottomInset = FenwaCommonTools::fenwa_safeAreaInsets().bottom;
    m_toolBar->setFrame({ { 0, height - (bottomInset + kBarHeight) }, { width, bottomInset + kBarHeight } });
    if (m_originalPhotoButton && imagePicker) {
        // Both frames follow the width of the title. A title 60 points wide gives a button of 116
        // points and a size label that starts at 102.
        const double fullImageWidth = titleWidth(imagePicker->fullImageBtnTitleStr, 13);
        m_originalPhotoButton->setFrame({ { 0, 0 }, { fullImageWidth + 56, kBarHeight } });
        m_originalPhotoLabel->setFrame({ { fullImageWidth + 42, 0 }, { 80, kBarHeight } });
    }
    // The order matters here: the button is fitted to its title first, its measured width then
    // places it at the right edge, and the number badge is placed from the button's final frame.
    m_doneButton->sizeToFit();
    const double doneWidth = m_doneButton->frame().size.width;
    m_doneButton->setFrame({ { width - doneWidth - 12, 0 }, { std::max(doneWidth, kBarButtonSide), kBarHeight } });
    m_numberImageView->setFrame({ { m_doneButton->frame().origin.x - kNumberBadgeSide - 5, 10 }, { kNumberBadgeSide, kNumberBadgeSide } });
    m_numberLabel->setFrame(m_numberImageView->frame());

    configCropView();
    callPageHook(1);
}

void ZKOSFenwaPhotoPreviewIccpController::viewWillAppear(bool animated)
{
    tov::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    // Jumps to the starting page on first appearance. Layout is forced first so that the offset is
    // applied to a collection view of the final size. The flag below prevents a second jump when
    // the pager appears again, after the user may have swiped elsewhere.
    if (m_pages.page() != 0 && !m_didScrollToStart) {
        view()->layoutIfNeeded();
        m_collectionView->setContentOffset({ pageWidth() * static_cast<double>(m_pages.page()), 0 });
    }
    m_didScrollToStart = true;
    refreshNaviBarAndBottomBarState();
}

// Reverses what viewWillAppear() and viewDidLoad() changed outside the pager: the navigation bar
// is shown again and the orientation setting is switched off.
void ZKOSFenwaPhotoPreviewIccpController::viewWillDisappear(bool animated)
{
    tov::ViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    ZKOSFenwaImageIccpManager::manager()->setShouldFixOrientation(false);
}

void ZKOSFenwaPhotoPreviewIccpController::viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator)
{
    // Keep the page in view: the offset is remembered in pages, and the next layout
    // turns it back into points of the new width.
    if (m_collectionView && pageWidth() > 0)
        m_offsetItemCount = m_collectionView->contentOffset().x / pageWidth();
    // The offset above is read before this call, while the view still has its old width. Dividing
    // it by a new width would give the wrong page.
    tov::ViewController::viewWillTransitionToSize(size, coordinator);
}

// MARK: Pages

int64_t ZKOSFenwaPhotoPreviewIccpController::collectionViewNumberOfItemsInSection(tov::CollectionView&, int64_t)
{
    return static_cast<int64_t>(models.size());
}

std::shared_ptr<tov::CollectionViewCell> ZKOSFenwaPhotoPreviewIccpController::collectionViewCellForItemAtIndexPath(
    tov::CollectionView& collectionView, const tov::IndexPath& indexPath)
{
    auto imagePicker = picker();
    // The index is not checked here; it is in range as long as models does not change without the
    // collection view being reloaded.
    const AssetModel model = models[static_cast<size_t>(indexPath.item())];
    const bool multipleVideo = imagePicker && imagePicker->allowPickingMultipleVideo;
    std::weak_ptr<ZKOSFenwaPhotoPreviewIccpController> weak = self();
    // A late answer may concern the asset a reused page showed before, so the flag
    // goes to the model of the asset it names.
    auto iCloudHandle = [weak](const AssetPointer& asset, bool isSyncFailed) {
        auto pager = weak.lock();
        if (!pager || !asset)
            return;
        for (const auto& candidate : pager->models) {
            if (candidate->asset && candidate->asset->localIdentifier == asset->localIdentifier)
                candidate->iCloudFailed = isSyncFailed;
        }
        pager->didICloudSyncStatusChanged();
    };

    // Each page is given its model first: a page reused from another item gives up
    // that item's request through the callbacks it still holds, then takes the new ones.
    std::shared_ptr<ZKOSFenwaAssetPreviewIccpCell> cell;
    // Video and GIF pages are used when the picker allows several videos, and GIFs need their own
    // setting as well. In other cases a video or GIF falls through to the photo page and is shown
    // as a still item.
    if (multipleVideo && model->type == FenwaAssetModelMediaType::Video) {
        auto video = std::static_pointer_cast<FenwaVideoPreviewCell>(
            collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kVideoCellIdentifier, indexPath));
        video->setModel(model);
        video->iCloudSyncFailedHandle = iCloudHandle;
        cell = video;
    } else if (multipleVideo && model->type == FenwaAssetModelMediaType::PhotoGif && imagePicker->allowPickingGif) {
        auto gif = std::static_pointer_cast<FenwaGifPreviewCell>(
            collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kGifCellIdentifier, indexPath));
        gif->setModel(model);
        gif->previewView()->iCloudSyncFailedHandle = iCloudHandle;
        cell = gif;
    } else {
        auto photo = std::static_pointer_cast<ZKOSFenwaPhotoPreviewIccpCell>(
            collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kPhotoCellIdentifier, indexPath));
        // The crop settings are set before the model, so the view already has them when it starts
        // to show the item.
        if (imagePicker) {
            photo->setCropRect(imagePicker->cropRect());
            photo->setAllowCrop(imagePicker->allowCrop());
            photo->setScaleAspectFillCrop(imagePicker->scaleAspectFillCrop);
        }
        photo->setModel(model);
        // The model travels with the progress, so photoProgressChanged() can tell the page on
        // screen from a neighbour that is loading in the background.
        photo->imageProgressUpdateBlock = [weak, model](double progress) {
            if (auto pager = weak.lock())
                pager->photoProgressChanged(model, progress);
        };
        photo->previewView()->iCloudSyncFailedHandle = iCloudHandle;
        cell = photo;
    }
    cell->singleTapGestureBlock = [weak] {
        if (auto pager = weak.lock())
            pager->didTapPreviewCell();
    };
    return cell;
}

void ZKOSFenwaPhotoPreviewIccpController::collectionViewWillDisplayCellForItemAtIndexPath(tov::CollectionView&,
    tov::CollectionViewCell& cell, const tov::IndexPath&)
{
    // The zoom is reset both here and when the page leaves the screen, so a reused page doesn't
    // start at the zoom its last photo had.
    if (auto* photo = dynamic_cast<ZKOSFenwaPhotoPreviewIccpCell*>(&cell))
        photo->recoverSubviews();
}

void ZKOSFenwaPhotoPreviewIccpController::collectionViewDidEndDisplayingCellForItemAtIndexPath(tov::CollectionView&,
    tov::CollectionViewCell& cell, const tov::IndexPath&)
{
    if (auto* photo = dynamic_cast<ZKOSFenwaPhotoPreviewIccpCell*>(&cell)) {
        photo->recoverSubviews();
    } else if (auto* video = dynamic_cast<FenwaVideoPreviewCell*>(&cell)) {
        // A rate other than 0 means the video is playing. One that is already paused is left
        // alone, because the call also brings the bars back.
        if (video->player() && video->player()->rate() != 0)
            video->pausePlayerAndShowNaviBar();
    }
}

void ZKOSFenwaPhotoPreviewIccpController::scrollViewDidScroll(tov::ScrollView& scrollView)
{
    // Yields a value when the offset leads to a page change, so the costly state refresh is
    // skipped for other scroll steps. The notification below goes out on each step regardless.
    if (auto page = m_pages.pageAfterScrollingTo(scrollView.contentOffset().x, pageWidth(), models.size()))
        setCurrentPage(*page);
    tov::NotificationCenter::defaultCenter()->postNotificationName(ZKOSFenwaAssetPreviewIccpCell::kPhotoPreviewCollectionViewDidScrollNotification);
}

void ZKOSFenwaPhotoPreviewIccpController::setCurrentPage(int64_t page)
{
    // The page is stored first because currentModel() on the next line looks it up from m_pages.
    m_pages.setPage(page);
    m_pages.turnToPage(page, currentModel().get());
    refreshNaviBarAndBottomBarState();
}

void ZKOSFenwaPhotoPreviewIccpController::photoProgressChanged(const AssetModel& model, double progress)
{
    // The tracker compares the reporting model with the one on screen, and a false answer ends the
    // matter here. Below, partial progress is recorded and nothing more; a value of 1 updates the
    // size text and can resume Done.
    if (!m_pages.recordProgress(model.get(), progress, currentModel().get()))
        return;
    if (progress < 1)
        return;
    if (m_isSelectOriginalPhoto)
        showPhotoBytes();
    if (m_alertView) {
        // The download Done waited for is over: close the alert, then finish.
        auto alert = m_alertView;
        std::weak_ptr<ZKOSFenwaPhotoPreviewIccpController> weak = self();
        alert->dismissViewController(true, [weak] {
            auto pager = weak.lock();
            if (!pager)
                return;
            // Cleared before Done runs again, so another progress report can't dismiss the same
            // alert twice. Done then starts from the top, and a recorded progress of 1 no longer
            // meets its waiting condition.
            pager->m_alertView.reset();
            pager->doneButtonClick();
        });
    }
}

void ZKOSFenwaPhotoPreviewIccpController::didTapPreviewCell()
{
    // The flag outlives the tap: the state refresh reads it to keep the count hidden and to leave
    // the Full image button's visibility alone while the bars are away.
    m_isHideNaviBar = !m_isHideNaviBar;
    m_naviBar->setHidden(m_isHideNaviBar);
    m_toolBar->setHidden(m_isHideNaviBar);
}

// MARK: Selection

void ZKOSFenwaPhotoPreviewIccpController::selectRefreshCount(bool refreshCount)
{
    auto imagePicker = picker();
    auto model = currentModel();
    if (!imagePicker || !model)
        return;
    auto service = ZKOSFenwaImageIccpManager::manager();
    // The button's state decides the direction of the change. The state refresh copies it from the
    // model, so a refresh must have run for the page on screen.
    const bool wasSelected = m_selectButton->isSelected();
    // Equals models.size() when the model is not in the list, which is why the index is checked
    // again before the item is restored.
    const auto indexOfModel = static_cast<size_t>(std::find(models.begin(), models.end(), model) - models.begin());
    if (wasSelected) {
        // A copy of the list, because removeSelectedModel() changes the picker's own while picked
        // still refers to an element here.
        const auto selected = imagePicker->selectedModels();
        for (const auto& picked : selected) {
            if (picked->asset && model->asset && picked->asset->localIdentifier == model->asset->localIdentifier) {
                imagePicker->removeSelectedModel(picked);
                // In preview-only mode, Done hands back the photos and assets kept in m_pages, so
                // a deselected item has to leave those lists as well as the picker's selection.
                if (isPreviewOnlyMode())
                    m_pages.removeAsset(model->asset->localIdentifier);
                reportSelection(model, false);
                break;
            }
        }
    } else {
        // With a maximum of 9, the tap is accepted at 8 selected items and refused with an alert
        // at 9. Nothing has been changed at this point, so returning leaves the button and model
        // as they were.
        if (static_cast<int64_t>(imagePicker->selectedModels().size()) >= imagePicker->maxImagesCount()) {
            imagePicker->showAlertWithTitle(
                FenwaImagePicker::fenwa_localizedFormat("Select a maximum of %zd photos", imagePicker->maxImagesCount()));
            return;
        }
        if (model->asset && service->isAssetCannotBeSelected(*model->asset))
            return;
        imagePicker->addSelectedModel(model);
        reportSelection(model, true);
        // The model's own asset and image come back into the lists they left.
        if (isPreviewOnlyMode() && indexOfModel < models.size())
            m_pages.restoreItem(indexOfModel);
        if (model->type == FenwaAssetModelMediaType::Video && !imagePicker->allowPickingMultipleVideo)
            imagePicker->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey(
                "Select the video when in multi state, we will handle the video as a photo"));
    }
    // Set before the refresh, which copies this flag to the button. Done passes false for
    // refreshCount and skips the refresh, since the pager is about to finish.
    model->isSelected = !wasSelected;
    if (refreshCount)
        refreshNaviBarAndBottomBarState();
    if (model->isSelected)
        FenwaLayout::showOscillatoryAnimationWithLayerType(m_selectButton->imageView()->layer(), 0);
    FenwaLayout::showOscillatoryAnimationWithLayerType(m_numberImageView->layer(), 1);
}

// Tells the delegate about a selection or deselection together with the item's image, so the call
// comes after the image has been fetched. If the delegate doesn't implement the matching method,
// nothing is fetched.
void ZKOSFenwaPhotoPreviewIccpController::reportSelection(const AssetModel& model, bool selected)
{
    auto imagePicker = picker();
    auto delegate = imagePicker ? imagePicker->pickerDelegate() : nullptr;
    if (!delegate || !model->asset)
        return;
    if (selected ? !delegate->implementsDidSelectAsset() : !delegate->implementsDidDeselectAsset())
        return;
    std::weak_ptr<ZKOSFenwaPhotoPreviewIccpController> weakPager = self();
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> weakPicker = imagePicker;
    auto asset = model->asset;
    ZKOSFenwaImageIccpManager::manager()->getPhotoWithAssetCompletion(asset,
        [weakPager, weakPicker, asset, selected](std::shared_ptr<tov::Image> photo, const tov::RequestInfo&, bool isDegraded) {
            auto pager = weakPager.lock();
            auto picker = weakPicker.lock();
            // A degraded image is an early, low-quality version with a better one to follow.
            // Passing over it keeps the delegate from hearing of the same tap more than once.
            if (isDegraded || !pager || !picker)
                return;
            // Looked up again instead of captured, since the picker's delegate may have changed
            // during the fetch.
            auto delegate = picker->pickerDelegate();
            if (!delegate)
                return;
            if (selected)
                delegate->imagePickerControllerDidSelectAssetPhotoIsSelectOriginalPhoto(*picker, asset, photo, pager->m_isSelectOriginalPhoto);
            else
                delegate->imagePickerControllerDidDeselectAssetPhotoIsSelectOriginalPhoto(*picker, asset, photo, pager->m_isSelectOriginalPhoto);
        });
}

void ZKOSFenwaPhotoPreviewIccpController::originalPhotoButtonClick(tov::Control&)
{
    auto imagePicker = picker();
    auto model = currentModel();
    if (!imagePicker || !model || !m_originalPhotoButton)
        return;
    if (model->asset && ZKOSFenwaImageIccpManager::manager()->isAssetCannotBeSelected(*model->asset))
        return;
    m_originalPhotoButton->setSelected(!m_originalPhotoButton->isSelected());
    // The flag follows the button, and the label follows the flag. Switching off ends here,
    // without touching the selection.
    m_isSelectOriginalPhoto = m_originalPhotoButton->isSelected();
    m_originalPhotoLabel->setHidden(!m_isSelectOriginalPhoto);
    if (!m_isSelectOriginalPhoto)
        return;
    showPhotoBytes();
    // Switching Full image on also selects the item on screen, provided it is not selected yet,
    // there is room and select buttons are in use. With 9 of 9 already selected it stays
    // unselected, and no alert appears because the tap was not on the select button.
    if (!m_selectButton->isSelected() && static_cast<int64_t>(imagePicker->selectedModels().size()) < imagePicker->maxImagesCount()
        && imagePicker->showSelectBtn())
        selectRefreshCount(true);
}

void ZKOSFenwaPhotoPreviewIccpController::showPhotoBytes()
{
    auto model = currentModel();
    if (!model || !m_originalPhotoLabel)
        return;
    // Unlike the grid, this asks for the size of the current item alone. The callback needs just
    // the label, so it holds that weakly and not the pager. An answer of 2M is shown as (2M).
    std::weak_ptr<tov::Label> label = m_originalPhotoLabel;
    ZKOSFenwaImageIccpManager::manager()->getPhotosBytesWithArrayCompletion({ model }, [label](std::string totalBytes) {
        if (auto shown = label.lock())
            shown->setText("(" + totalBytes + ")");
    });
}

// MARK: Done and Back

void ZKOSFenwaPhotoPreviewIccpController::doneButtonClick()
{
    auto imagePicker = picker();
    auto model = currentModel();
    if (!imagePicker)
        return;
    // The page on screen is still coming from iCloud: wait for it (its progress
    // callback finishes Done), unless the user picked others and not this one.
    if (m_pages.progress() > 0 && m_pages.progress() < 1 && ((model && model->isSelected) || imagePicker->selectedModels().empty())) {
        // Keeping the alert marks Done as waiting: photoProgressChanged() looks for it when the
        // download completes. A selected item at 0.4 waits here, while a progress of 0 or 1 goes
        // straight on.
        m_alertView = imagePicker->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("Synchronizing photos from iCloud"));
        return;
    }
    // With nothing picked and no minimum, Done can take the item on screen by itself. If that item
    // cannot be selected, Done stops without a message.
    if (imagePicker->selectedModels().empty() && imagePicker->minImagesCount <= 0 && imagePicker->autoSelectCurrentWhenDone && model) {
        if (model->asset && ZKOSFenwaImageIccpManager::manager()->isAssetCannotBeSelected(*model->asset))
            return;
        selectRefreshCount(false);
    }
    // Cropping needs a photo page on screen. A video or GIF page takes the ordinary path even when
    // cropping is on.
    if (imagePicker->allowCrop() && std::dynamic_pointer_cast<ZKOSFenwaPhotoPreviewIccpCell>(currentCell())) {
        cropDone();
    } else if (doneButtonClickBlock) {
        doneButtonClickBlock(m_isSelectOriginalPhoto);
    }
    // Runs in addition to whichever block was called above, not in place of it, and passes the
    // pager's own photo and asset lists.
    if (doneButtonClickBlockWithPreviewType)
        doneButtonClickBlockWithPreviewType(m_pages.photos(), m_pages.assets(), m_isSelectOriginalPhoto);
}

void ZKOSFenwaPhotoPreviewIccpController::cropDone()
{
    auto imagePicker = picker();
    auto cell = std::dynamic_pointer_cast<ZKOSFenwaPhotoPreviewIccpCell>(currentCell());
    auto model = currentModel();
    if (!imagePicker || !cell || !model)
        return;
    m_doneButton->setEnabled(false);
    imagePicker->showProgressHUD();
    auto preview = cell->previewView();
    // Cuts what the user sees: the image view's position and the scroll view's zoom are used to
    // map the crop rectangle on screen back to the image, so the page must still be in the state
    // the user left it in.
    auto cropped = ZKOSFenwaImageCropIccpManager::cropImageViewToRectZoomScaleContainerView(*preview->imageView(), imagePicker->cropRect(),
        preview->scrollView()->zoomScale(), *view());
    // The circle is cut from the already cropped rectangle, so this step has to come second.
    if (imagePicker->needCircleCrop)
        cropped = ZKOSFenwaImageCropIccpManager::circularClipImage(cropped);
    // The button and the progress display are restored before the block is called, because the
    // block may close the picker.
    m_doneButton->setEnabled(true);
    imagePicker->hideProgressHUD();
    if (doneButtonClickBlockCropMode)
        doneButtonClickBlockCropMode(cropped, model->asset);
}

void ZKOSFenwaPhotoPreviewIccpController::backButtonClick(tov::Control&)
{
    auto imagePicker = picker();
    if (!imagePicker)
        return;
    // Popping or dismissing may drop the last other reference to the pager, and its members are
    // still read after that.
    auto keep = self();
    // With another screen below, Back returns to it and hands over the Full image flag. The
    // picker's cancel handler is not called in this case, since picking goes on.
    if (imagePicker->viewControllers().size() > 1) {
        imagePicker->popViewController(true);
        if (backButtonClickBlock)
            backButtonClickBlock(m_isSelectOriginalPhoto);
        return;
    }
    // The pager is the picker's only screen (the preview-only picker): closing it closes the picker.
    imagePicker->dismissViewController(true);
    if (imagePicker->imagePickerControllerDidCancelHandle)
        imagePicker->imagePickerControllerDidCancelHandle();
}

// MARK: State

void ZKOSFenwaPhotoPreviewIccpController::refreshNaviBarAndBottomBarState()
{
    auto imagePicker = picker();
    auto model = currentModel();
    if (!imagePicker || !model || !m_selectButton)
        return;
    m_selectButton->setSelected(model->isSelected);
    std::weak_ptr<tov::Button> weakSelect = m_selectButton;
    // The image view is adjusted on a later turn of the main queue, once the button has switched
    // to the image for its new state. Small images are centred at their own size; larger ones, and
    // a missing image, use aspect fit.
    tov::dispatchAsyncMain([weakSelect] {
        auto button = weakSelect.lock();
        if (!button)
            return;
        auto image = button->currentImage();
        button->imageView()->setContentMode(image && image->size().width <= kSmallSelectImageWidth ? tov::ContentMode::Center
                                                                                                   : tov::ContentMode::ScaleAspectFit);
    });

    const auto& ids = imagePicker->selectedAssetIds();
    if (model->isSelected && imagePicker->showSelectedIndex() && imagePicker->showSelectBtn() && model->asset) {
        // The number shown is the position in the selection counted from 1, so the asset at index
        // 2 shows 3.
        const auto at = std::find(ids.begin(), ids.end(), model->asset->localIdentifier);
        m_indexLabel->setText(std::to_string(static_cast<int>(at - ids.begin()) + 1));
        m_indexLabel->setHidden(false);
    } else {
        m_indexLabel->setHidden(true);
    }

    const size_t count = imagePicker->selectedModels().size();
    m_numberLabel->setText(std::to_string(count));
    // The count is hidden at zero, while the bars are hidden, and in crop mode.
    const bool hideCount = count == 0 || m_isHideNaviBar || isCropImage;
    m_numberImageView->setHidden(hideCount);
    m_numberLabel->setHidden(hideCount);

    if (m_originalPhotoButton) {
        m_originalPhotoButton->setSelected(m_isSelectOriginalPhoto);
        m_originalPhotoLabel->setHidden(!m_isSelectOriginalPhoto);
        if (m_isSelectOriginalPhoto)
            showPhotoBytes();
        // With the bars showing, Full image is offered for anything but a video, and its size
        // label also needs the option to be on.
        if (!m_isHideNaviBar) {
            const bool isVideo = model->type == FenwaAssetModelMediaType::Video;
            m_originalPhotoButton->setHidden(isVideo);
            m_originalPhotoLabel->setHidden(isVideo || !m_isSelectOriginalPhoto);
        }
    }

    m_doneButton->setHidden(false);
    m_selectButton->setHidden(!imagePicker->showSelectBtn());

    // Must come after the lines above, which have just shown Done and the select button again. An
    // item that can't be selected loses all of its selection controls here, whatever the earlier
    // steps decided.
    if (model->asset && !ZKOSFenwaImageIccpManager::manager()->isPhotoSelectableWithAsset(*model->asset)) {
        m_numberLabel->setHidden(true);
        m_numberImageView->setHidden(true);
        m_selectButton->setHidden(true);
        if (m_originalPhotoButton) {
            m_originalPhotoButton->setHidden(true);
            m_originalPhotoLabel->setHidden(true);
        }
        m_doneButton->setHidden(true);
    }

    // This queues its work on the main queue, so its changes land after the ones above. The hook
    // on the next line runs before them and sees the buttons without the iCloud result applied.
    didICloudSyncStatusChanged();
    callPageHook(2);
}

void ZKOSFenwaPhotoPreviewIccpController::didICloudSyncStatusChanged()
{
    std::weak_ptr<ZKOSFenwaPhotoPreviewIccpController> weak = self();
    // The page may have changed by the time this runs, so the model is looked up inside the block.
    // When the picker returns assets alone, no image has to be downloaded and a failed sync
    // changes nothing.
    tov::dispatchAsyncMain([weak] {
        auto pager = weak.lock();
        auto imagePicker = pager ? pager->picker() : nullptr;
        auto model = pager ? pager->currentModel() : nullptr;
        if (!imagePicker || !model || imagePicker->onlyReturnAsset)
            return;
        // A failed item blocks Done only when nothing is selected. With one other item picked,
        // Done stays enabled for that one.
        pager->m_doneButton->setEnabled(!imagePicker->selectedModels().empty() || !model->iCloudFailed);
        // This step hides buttons and never shows them. They come back through
        // refreshNaviBarAndBottomBarState(), which sets their visibility anew before queuing this
        // check.
        if (model->iCloudFailed || !imagePicker->showSelectBtn())
            pager->m_selectButton->setHidden(true);
        if (model->iCloudFailed && pager->m_originalPhotoButton) {
            pager->m_originalPhotoButton->setHidden(true);
            pager->m_originalPhotoLabel->setHidden(true);
        }
    });
}
