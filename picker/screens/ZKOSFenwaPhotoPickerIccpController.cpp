#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"

#include "compression/engine/ZKCompressEmslManager.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "picker/screens/FenwaAssetBitRate.h"
#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/FenwaDeviceCapabilities.h"
#include "picker/screens/FenwaPhotoGridCellRouting.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/UIViewFenwaLayout.h"
#include "picker/screens/ZKOSFenwaAssetCameraIccpCell.h"
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "picker/screens/ZKOSFenwaGifPhotoPreviewIccpController.h"
#include "picker/screens/ZKOSFenwaImageRequestIccpOperation.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"
#include "picker/screens/ZKOSFenwaVideoPlayerIccpController.h"
#include "picker/screens/ZKPopOverTableViewController.h"
#include "picker/screens/ZKVideoBitrateFilterViewController.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TransitionCoordinator.h"

#include <algorithm>
#include <cmath>

namespace {

// The count badge's side and its distance left of Done.
constexpr double kBadgeSide = 24;
constexpr double kBadgeOffset = 29;
constexpr double kBadgeTop = 13;
constexpr double kButtonMargin = 12;
constexpr double kMinimumButtonWidth = 44;
// The noDataLabel's grey.
constexpr double kNoDataGrey = 0.59765625;

std::shared_ptr<tov::BarButtonItem> barImageItem(const std::string& imageName, const std::string& identifier,
    tov::BarButtonItem::Action action)
{
    auto item = tov::BarButtonItem::createWithImage(MyBundle::fenwa_imageNamedFromMyBundle(imageName), tov::BarButtonItemStyle::Plain,
        std::move(action));
    item->accessibilityIdentifier = identifier;
    return item;
}

double titleWidth(const std::string& title, double fontSize)
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::systemFont(fontSize));
    label->setText(title);
    return label->intrinsicContentSize().width;
}

}

std::shared_ptr<ZKOSFenwaPhotoPickerIccpController> ZKOSFenwaPhotoPickerIccpController::create()
{
    std::shared_ptr<ZKOSFenwaPhotoPickerIccpController> grid(new ZKOSFenwaPhotoPickerIccpController());
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = grid;
    grid->m_items = FenwaPhotoGridItems::create([weak](std::shared_ptr<ZKOSFenwaAlbumIccpModel> newCameraRoll) {
        if (auto self = weak.lock())
            self->itemsDidChange(std::move(newCameraRoll));
    });
    return grid;
}

ZKOSFenwaPhotoPickerIccpController::~ZKOSFenwaPhotoPickerIccpController()
{
    if (auto library = m_observedLibrary.lock())
        library->unregisterChangeObserver(this);
}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaPhotoPickerIccpController::picker() const
{
    return std::dynamic_pointer_cast<ZKOSFenwaImagePickerIccpController>(navigationController());
}

// ---- Loading and appearance.

void ZKOSFenwaPhotoPickerIccpController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = self;
    auto manager = ZKOSFenwaImageIccpManager::manager();
    if (manager->authorizationStatusAuthorized()) {
        if (auto library = tov::PhotoLibrary::sharedPhotoLibrary()) {
            library->registerChangeObserver(std::static_pointer_cast<tov::PhotoLibraryChangeObserver>(self));
            m_observedLibrary = library;
        }
    }
    auto p = picker();
    isFirstAppear = true;
    if (p)
        isSelectOriginalPhoto = p->isSelectOriginalPhoto;
    m_shouldScrollToBottom = true;
    view()->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());
    setTitle(model ? model->name : std::string());

    auto close = barImageItem("zkos_navigation_close", "picker.close", [weak](tov::BarButtonItem&) {
        if (auto strong = weak.lock()) {
            if (auto p = strong->picker())
                p->cancelButtonClick();
        }
    });
    m_sortItem = barImageItem("zkos_navigation_sort", "picker.sort", [weak](tov::BarButtonItem& item) {
        if (auto strong = weak.lock())
            strong->sortButtonClick(item);
    });
    navigationItem()->setRightBarButtonItems({ close, m_sortItem });

    if (p && p->navLeftBarButtonSettingBlock) {
        auto button = tov::Button::create({ 0, 0, 44, 44 });
        button->addAction(
            [weak](tov::Control&) {
                if (auto strong = weak.lock())
                    strong->navLeftBarButtonClick();
            },
            tov::ControlEventTouchUpInside);
        p->navLeftBarButtonSettingBlock(button);
        navigationItem()->setLeftBarButtonItem(tov::BarButtonItem::createWithCustomView(button));
    } else if (p && !p->viewControllers().empty()) {
        tov::NavigationItem::Items left;
        left.push_back(barImageItem("zkos_navigation_list", "picker.list", [weak](tov::BarButtonItem&) {
            if (auto strong = weak.lock())
                strong->navLeftBarButtonClick();
        }));
        if (p->allowPickingVideo()) {
            m_filterItem = barImageItem("zkos_navigation_filter", "picker.filter", [weak](tov::BarButtonItem& item) {
                if (auto strong = weak.lock())
                    strong->onFilterButtonTouched(item);
            });
            m_filterItem->setImageRenderingMode(tov::ImageRenderingMode::AlwaysTemplate);
            m_filterItem->setTintColor(tov::Color::white());
            left.push_back(m_filterItem);
        }
        navigationItem()->setLeftBarButtonItems(left);
    }

    m_showTakePhotoBtn = p && model && model->isCameraRoll
        && ((p->allowTakePicture && p->allowPickingImage()) || (p->allowTakeVideo && p->allowPickingVideo()));
    m_operationQueue = tov::OperationQueue::create("picker.done");
    m_operationQueue->setMaxConcurrentOperationCount(kMaxConcurrentRequests);
    ZKCompressEmslManager::shareInstance()->setupAudioSession();
    m_sort = FenwaPhotoGridSort::load(*tov::UserDefaults::standard());
    manager->setAssetSort(m_sort.sortType);
    manager->setSortAsc(m_sort.ascending);
}

void ZKOSFenwaPhotoPickerIccpController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (!m_items->hasStartedFetching())
        fetchAssetModels();
    if (auto p = picker())
        p->isHiddenTopTip(false);
}

void ZKOSFenwaPhotoPickerIccpController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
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
    if (isFirstAppear && (!model || model->models.empty()) && p)
        p->showProgressHUD();
    const bool refetchCameraRoll = p && !p->sortAscendingByModificationDate() && isFirstAppear && model && model->isCameraRoll;
    // The album's result is a snapshot the worker may read; the album stays on main.
    std::optional<tov::FetchResult<tov::PhotoAsset>> result;
    if (model)
        result = model->result();
    m_items->fetch(std::move(result), refetchCameraRoll);
}

void ZKOSFenwaPhotoPickerIccpController::itemsDidChange(std::shared_ptr<ZKOSFenwaAlbumIccpModel> newCameraRoll)
{
    if (newCameraRoll)
        model = std::move(newCameraRoll);
    applyFilterTint();
    initSubviews();
}

void ZKOSFenwaPhotoPickerIccpController::reloadAndFilterModelsBasedOnBitrate() { m_items->reloadAndFilterModelsBasedOnBitrate(); }

void ZKOSFenwaPhotoPickerIccpController::applyFilterTint()
{
    if (m_filterItem)
        m_filterItem->setTintColor(m_items->filterType() == FenwaAssetBitRate::kFilterAll ? tov::Color::white()
                                                                                          : ZKColorConstructors::colorWithHexRGB("#FF8557"));
}

void ZKOSFenwaPhotoPickerIccpController::initSubviews()
{
    if (auto p = picker())
        p->hideProgressHUD();
    checkSelectedModels();
    configCollectionView();
    m_collectionView->setHidden(true);
    configBottomToolBar();
    prepareScrollCollectionViewToBottom();
}

void ZKOSFenwaPhotoPickerIccpController::checkSelectedModels()
{
    auto p = picker();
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
    if (!m_collectionView) {
        m_layout = tov::CollectionViewFlowLayout::create();
        m_collectionView = FenwaCollectionView::create(view()->bounds(), m_layout);
        m_collectionView->accessibilityIdentifier = "picker.grid";
        m_collectionView->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());
        m_collectionView->contentInsetAdjustmentBehavior = tov::ScrollViewContentInsetAdjustment::Never;
        auto self = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
        m_collectionView->setDataSource(std::static_pointer_cast<tov::CollectionViewDataSource>(self));
        m_collectionView->setDelegate(std::static_pointer_cast<tov::CollectionViewDelegate>(self));
        m_collectionView->alwaysBounceHorizontal = false;
        m_collectionView->setContentInset({ kSpacing, kSpacing, kSpacing, kSpacing });
        m_collectionView->registerCellFactory(kAssetCellIdentifier, [](const std::string& id) { return ZKOSFenwaAssetIccpCell::create(id); });
        m_collectionView->registerCellFactory(kCameraCellIdentifier,
            [](const std::string& id) { return ZKOSFenwaAssetCameraIccpCell::create(id); });
        view()->addSubview(m_collectionView);
        view()->setNeedsLayout();
    } else {
        m_collectionView->reloadData();
    }
    if (m_showTakePhotoBtn)
        return;
    if (m_items->models().empty()) {
        if (!m_noDataLabel) {
            m_noDataLabel = tov::Label::create(m_collectionView->bounds());
            m_noDataLabel->setTextAlignment(tov::TextAlignment::Center);
            m_noDataLabel->setText(FenwaImagePicker::fenwa_localizedStringForKey("No Photos or Videos"));
            m_noDataLabel->setTextColor(tov::Color(kNoDataGrey, kNoDataGrey, kNoDataGrey));
            m_noDataLabel->setFont(tov::Font::boldSystemFont(20));
            m_noDataLabel->accessibilityIdentifier = "picker.noData";
            m_collectionView->addSubview(m_noDataLabel);
        }
    } else if (m_noDataLabel) {
        m_noDataLabel->removeFromSuperview();
        m_noDataLabel = nullptr;
    }
}

void ZKOSFenwaPhotoPickerIccpController::prepareScrollCollectionViewToBottom()
{
    if (m_shouldScrollToBottom && !m_items->models().empty()) {
        std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak
            = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
        m_collectionView->performBatchUpdates([] {}, [weak](bool) {
            if (auto self = weak.lock())
                self->scrollCollectionViewToBottom(); });
        return;
    }
    m_collectionView->setHidden(false);
}

void ZKOSFenwaPhotoPickerIccpController::scrollCollectionViewToBottom()
{
    auto p = picker();
    int64_t item = 0;
    if (p && p->sortAscendingByModificationDate()) {
        item = static_cast<int64_t>(m_items->models().size());
        if (!m_showTakePhotoBtn)
            item -= 1;
    }
    if (item >= 0 && item < m_collectionView->numberOfItemsInSection(0))
        m_collectionView->scrollToItemAtIndexPath(tov::IndexPath::forItem(item, 0), tov::CollectionViewScrollPositionBottom, false);
    m_shouldScrollToBottom = false;
    m_collectionView->setHidden(false);
}

// ---- Layout.

void ZKOSFenwaPhotoPickerIccpController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    auto p = picker();
    const tov::Rect b = view()->bounds();
    const double barHeight = kToolBarHeight + FenwaCommonTools::fenwa_safeAreaInsets().bottom;
    const bool showSelectBtn = p && p->showSelectBtn();
    // The screen reaches under the translucent navigation bar; the grid starts below it.
    double top = view()->safeAreaInsets().top;
    double height = b.height() - top - (showSelectBtn ? barHeight : 0);
    if (ZKOSFenwaImageIccpManager::manager()->authorizationStatusLimited()) {
        top += ZKOSFenwaImagePickerIccpController::kLimitedTipSpace;
        height -= ZKOSFenwaImagePickerIccpController::kLimitedTipSpace;
    }
    if (m_collectionView) {
        m_collectionView->setFrame({ 0, top, b.width(), std::max(0.0, height) });
        if (m_noDataLabel)
            m_noDataLabel->setFrame(m_collectionView->bounds());
        const double columns = static_cast<double>(std::max<int64_t>(1, columnNumber));
        const double side = (b.width() - (columns + 1) * kSpacing) / columns;
        m_layout->itemSize = { side, side };
        m_layout->minimumInteritemSpacing = kSpacing;
        m_layout->minimumLineSpacing = kSpacing;
        if (m_offsetItemCount > 0)
            m_collectionView->setContentOffset({ 0, m_offsetItemCount * (side + kSpacing) });
    }
    if (m_bottomToolBar) {
        double barTop = b.height() - barHeight;
        if (p && p->isNavigationBarHidden())
            barTop -= FenwaCommonTools::fenwa_statusBarHeight();
        m_bottomToolBar->setFrame({ 0, barTop, b.width(), barHeight });
        double previewWidth = 0;
        if (p && p->allowPreview && showSelectBtn)
            previewWidth = titleWidth(p->previewBtnTitleStr, 16) + 2;
        m_previewButton->setFrame({ 10, 3, previewWidth, 44 });
        if (m_originalPhotoButton) {
            const double fullWidth = titleWidth(p ? p->fullImageBtnTitleStr : "", 13);
            m_originalPhotoButton->setFrame({ FenwaLayout::fenwa_right(*m_previewButton), 0, fullWidth + 56, 50 });
            m_originalPhotoLabel->setFrame({ fullWidth + 46, 0, 80, 50 });
        }
        m_doneButton->sizeToFit();
        const double doneWidth = std::max(kMinimumButtonWidth, m_doneButton->frame().width());
        m_doneButton->setFrame({ b.width() - m_doneButton->frame().width() - kButtonMargin, 0, doneWidth, 50 });
        m_numberImageView->setFrame({ FenwaLayout::fenwa_left(*m_doneButton) - kBadgeOffset, kBadgeTop, kBadgeSide, kBadgeSide });
        m_numberLabel->setFrame(m_numberImageView->frame());
        m_divideLine->setFrame({ 0, 0, b.width(), 1 });
    }
    // Thumbnails are asked for at the pixels the cells cover on this screen.
    ZKOSFenwaImageIccpManager::setScreenPixelScale(tov::Screen::main().scale());
    if (p) {
        ZKOSFenwaImageIccpManager::manager()->setPhotoWidth(p->photoWidth());
        if (p->photoPickerPageDidLayoutSubviewsBlock)
            p->photoPickerPageDidLayoutSubviewsBlock(pageViews());
    }
}

void ZKOSFenwaPhotoPickerIccpController::viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator)
{
    ViewController::viewWillTransitionToSize(size, coordinator);
    // The first visible row survives a turn: the offset is kept in rows, not points.
    if (m_collectionView && m_layout) {
        const double row = m_layout->itemSize.height + m_layout->minimumLineSpacing;
        if (row > 0)
            m_offsetItemCount = m_collectionView->contentOffset().y / row;
    }
    for (auto menu : { std::static_pointer_cast<tov::ViewController>(m_popOverViewController),
             std::static_pointer_cast<tov::ViewController>(m_filterViewController) }) {
        if (menu && menu->presentingViewController())
            menu->dismissViewController(true);
    }
}

void ZKOSFenwaPhotoPickerIccpController::navLeftBarButtonClick()
{
    if (auto nav = navigationController())
        nav->popViewController(true);
}

// ---- Cells.

FenwaPhotoGridCellRouting ZKOSFenwaPhotoPickerIccpController::cellRouting() const
{
    auto p = picker();
    return { m_items->models().size(), m_showTakePhotoBtn, m_showTakePhotoBtn && p && !p->sortAscendingByModificationDate() };
}

int64_t ZKOSFenwaPhotoPickerIccpController::collectionViewNumberOfItemsInSection(tov::CollectionView&, int64_t)
{
    return cellRouting().cellCount();
}

std::shared_ptr<tov::CollectionViewCell> ZKOSFenwaPhotoPickerIccpController::collectionViewCellForItemAtIndexPath(
    tov::CollectionView& collectionView, const tov::IndexPath& indexPath)
{
    auto p = picker();
    const auto routing = cellRouting();
    if (routing.isCameraCell(indexPath.item())) {
        auto cell = std::static_pointer_cast<ZKOSFenwaAssetCameraIccpCell>(
            collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kCameraCellIdentifier, indexPath));
        if (p) {
            cell->imageView()->setImage(p->takePictureImage());
            const bool defaultImage = p->takePictureImageName() == "takePicture80";
            const double grey = 0.8745098039215686;
            cell->imageView()->setBackgroundColor(defaultImage ? tov::Color(grey, grey, grey) : tov::Color::white().withAlphaComponent(0.5));
        }
        return cell;
    }
    auto cell = std::static_pointer_cast<ZKOSFenwaAssetIccpCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kAssetCellIdentifier, indexPath));
    const size_t index = routing.itemIndex(indexPath.item());
    if (index >= m_items->models().size() || !p)
        return cell;
    auto item = m_items->models()[index];
    cell->allowPickingMultipleVideo = p->allowPickingMultipleVideo;
    cell->photoDefImage = p->photoDefImage;
    cell->photoSelImage = p->photoSelImage;
    cell->assetCellDidSetModelBlock = p->assetCellDidSetModelBlock;
    cell->assetCellDidLayoutSubviewsBlock = p->assetCellDidLayoutSubviewsBlock;
    cell->allowPickingGif = p->allowPickingGif;
    cell->setModel(item);
    if (item->isSelected && p->showSelectedIndex()) {
        const auto& ids = p->selectedAssetIds();
        auto it = std::find(ids.begin(), ids.end(), item->asset->localIdentifier);
        if (it != ids.end())
            cell->setIndex(static_cast<int64_t>(it - ids.begin()) + 1);
    }
    cell->setShowSelectBtn(p->showSelectBtn());
    cell->setAllowPreview(p->allowPreview);
    const bool cover = FenwaCommonTools::isAssetNotSelectable(item->type, p->selectedModels().size(), p->maxImagesCount(), p->allowPickingMultipleVideo) && p->showPhotoCannotSelectLayer()
        && !item->isSelected;
    cell->cannotSelectLayerButton()->setBackgroundColor(p->cannotSelectLayerColor);
    cell->cannotSelectLayerButton()->setHidden(!cover);

    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    std::weak_ptr<ZKOSFenwaAssetIccpCell> weakCell = cell;
    cell->didSelectPhotoBlock = [weak, weakCell, item](bool isSelected) {
        auto self = weak.lock();
        if (!self)
            return;
        self->selectionHandler(weakCell.lock(), item, isSelected);
    };
    return cell;
}

void ZKOSFenwaPhotoPickerIccpController::collectionViewDidSelectItemAtIndexPath(tov::CollectionView& collectionView,
    const tov::IndexPath& indexPath)
{
    collectionView.deselectItemAtIndexPath(indexPath, false);
    auto p = picker();
    if (!p)
        return;
    const auto routing = cellRouting();
    const size_t index = routing.itemIndex(indexPath.item());
    const auto item = index < m_items->models().size() ? m_items->models()[index] : nullptr;
    using Route = FenwaPhotoGridCellRouting::Route;
    const auto route = routing.routeOfTap(indexPath.item(), item ? item->type : FenwaAssetModelMediaType::Photo,
        { !p->selectedModels().empty(), p->allowPickingGif, p->allowPickingMultipleVideo });
    if (route != Route::Camera && route != Route::Nothing)
        p->isHiddenTopTip(true);
    switch (route) {
    case Route::Camera:
        takePhoto();
        return;
    case Route::Nothing:
        return;
    case Route::RefuseVideoBesideSelection:
        p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("Can not choose both video and photo"));
        return;
    case Route::RefuseGifBesideSelection:
        p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("Can not choose both photo and GIF"));
        return;
    case Route::VideoPlayer: {
        auto preview = ZKOSFenwaVideoPlayerIccpController::create();
        preview->setModel(item);
        p->pushViewController(preview, true);
        return;
    }
    case Route::GifPreview: {
        auto gifPreview = ZKOSFenwaGifPhotoPreviewIccpController::create();
        gifPreview->model = item;
        p->pushViewController(gifPreview, true);
        return;
    }
    case Route::PhotoPager: {
        auto photoPreview = ZKOSFenwaPhotoPreviewIccpController::create();
        photoPreview->setCurrentIndex(static_cast<int64_t>(index));
        photoPreview->models = m_items->models();
        pushPhotoPrevireViewController(photoPreview);
        return;
    }
    }
}

void ZKOSFenwaPhotoPickerIccpController::takePhoto()
{
    switch (FenwaDeviceCapabilities::cameraAuthorizationStatus()) {
    case FenwaCaptureAuthorizationStatus::Restricted:
    case FenwaCaptureAuthorizationStatus::Denied:
        showCameraAccessAlert();
        return;
    case FenwaCaptureAuthorizationStatus::NotDetermined: {
        std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
        // The answer comes on the main queue, where the camera opens.
        FenwaDeviceCapabilities::requestCameraAccess([weak](bool granted) {
            if (!granted)
                return;
            if (auto self = weak.lock())
                self->pushImagePickerController();
        });
        return;
    }
    case FenwaCaptureAuthorizationStatus::Authorized:
        pushImagePickerController();
        return;
    }
}

void ZKOSFenwaPhotoPickerIccpController::showCameraAccessAlert()
{
    auto p = picker();
    if (!p)
        return;
    auto alert = tov::AlertController::create(FenwaImagePicker::fenwa_localizedStringForKey("Can not use camera"),
        FenwaImagePicker::fenwa_localizedFormat("Please allow %@ to access your camera in \"Settings -> Privacy -> Camera\"",
            FenwaCommonTools::fenwa_getAppName().value_or("")),
        tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create(FenwaImagePicker::fenwa_localizedStringForKey("Cancel"), tov::AlertActionStyle::Cancel));
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> weakPicker = p;
    // The app's page in the system settings, where its access is granted.
    alert->addAction(tov::AlertAction::create(FenwaImagePicker::fenwa_localizedStringForKey("Setting"), tov::AlertActionStyle::Default,
        [weakPicker](tov::AlertAction&) {
            if (auto strong = weakPicker.lock())
                strong->settingBtnClick();
        }));
    p->presentViewController(alert, true);
}

void ZKOSFenwaPhotoPickerIccpController::pushImagePickerController()
{
    auto p = picker();
    if (!p)
        return;
    // Without a camera nothing can be taken or saved: the user is told so.
    if (!FenwaDeviceCapabilities::isCameraAvailable()) {
        p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("Can not use camera"));
        return;
    }
    static_assert(!FenwaDeviceCapabilities::isCameraAvailable(), "a device with a camera needs a camera screen to open here");
}

tov::ModalPresentationStyle ZKOSFenwaPhotoPickerIccpController::adaptivePresentationStyleForPresentationController(
    tov::PresentationController&, const tov::TraitCollection&)
{
    return tov::ModalPresentationStyle::None;
}

// ---- Library changes.

void ZKOSFenwaPhotoPickerIccpController::photoLibraryDidChange(const tov::PhotoChange&)
{
    if (m_isSavingMedia || m_isFetchingMedia)
        return;
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    tov::DispatchQueue::main()->async([weak] {
        auto self = weak.lock();
        // A Done may have started while this change travelled to main.
        if (!self || self->m_isSavingMedia || self->m_isFetchingMedia || !self->model)
            return;
        self->model->refreshFetchResult();
        self->fetchAssetModels();
    });
}

// ---- Sort and filter.

void ZKOSFenwaPhotoPickerIccpController::sortButtonClick(tov::BarButtonItem& item)
{
    m_popOverViewController = ZKPopOverTableViewController::instantiate();
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    m_popOverViewController->setHseArrayForBarButtonItemBarButtonItemTitlesOnSelected(
        std::static_pointer_cast<tov::PresentationControllerDelegate>(weak.lock()),
        std::static_pointer_cast<tov::BarButtonItem>(item.shared_from_this()), FenwaPhotoGridSort::menuTitles(), [weak](int64_t row) {
            if (auto self = weak.lock())
                self->sortHandler(row);
        });
    presentViewController(m_popOverViewController, true);
}

void ZKOSFenwaPhotoPickerIccpController::sortHandler(int64_t row)
{
    m_sort = m_sort.afterChoosing(row);
    auto manager = ZKOSFenwaImageIccpManager::manager();
    manager->setAssetSort(m_sort.sortType);
    manager->setSortAsc(m_sort.ascending);
    if (model)
        model->refreshFetchResultWithOptions(m_sort.fetchOptions(FenwaImagePickerConfig::sharedInstance()->snapshot()));
    m_items->noteSortChange();
    fetchAssetModels();
    m_sort.save(*tov::UserDefaults::standard());
}

void ZKOSFenwaPhotoPickerIccpController::onFilterButtonTouched(tov::BarButtonItem& item)
{
    m_filterViewController = ZKVideoBitrateFilterViewController::instantiate();
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    const std::vector<std::string> titles { ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("All", "All"), ">2Mbps", ">3Mbps",
        ">5Mbps" };
    m_filterViewController->setArrayForBarButtonItemFilterTypeBarButtonItemTitlesOnSelected(
        std::static_pointer_cast<tov::PresentationControllerDelegate>(weak.lock()), m_items->filterType(),
        std::static_pointer_cast<tov::BarButtonItem>(item.shared_from_this()), titles, [weak](int64_t row) {
            if (auto self = weak.lock())
                self->filterHandler(row);
        });
    presentViewController(m_filterViewController, true);
}

void ZKOSFenwaPhotoPickerIccpController::filterHandler(int64_t row)
{
    m_items->setFilterType(row);
}
