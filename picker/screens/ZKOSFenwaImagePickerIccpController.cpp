/*
 * Sets up the picker's navigation stack, follows the user's photo access and reports a cancel or a
 * finished pick to the caller. The ordinary entry runs construct(), which puts the album list at
 * the root, fills in defaults and ends in checkAccessAtStart(). That pushes the photo grid when
 * access allows, shows a tip when access is missing or limited, and polls with one-shot timers
 * while it is undecided or limited. Two other entries put a preview screen at the root and skip
 * the access check. Set-up can run before the view loads, so an early tip waits in m_pendingTip
 * until viewDidLoad().
 */
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"

#include "picker/screens/FenwaAlbumPickerController.h"
#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"
#include "picker/screens/ZKOSFenwaVideoPlayerIccpController.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/PhotoAccessSettingsViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {

// The HUD box.
constexpr double kHUDWidth = 120;
constexpr double kHUDHeight = 90;
// Not-authorised positions of the tip and its button.
constexpr double kTipY = 120;
constexpr double kSettingButtonY = 180;
constexpr double kTipHeight = 60;
constexpr double kSettingButtonHeight = 44;
// The limited-access tip sits under the navigation bar; its button 60 points lower.
constexpr double kLimitedButtonOffset = 104;
constexpr double kNavigationBarHeight = 44;

tov::Color rgb255(double red, double green, double blue, double alpha = 1.0)
{
    // The colour parts run from 0 to 255 but alpha is already 0 to 1 and is passed on undivided:
    // 83 becomes about 0.325, while 0.5 stays 0.5.
    return tov::Color(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(
    int64_t maxImagesCount, int64_t columnNumber, std::weak_ptr<FenwaImagePickerControllerDelegate> delegate, bool pushPhotoPickerVc)
{
    // Set-up is a separate step from the constructor because construct() can reach
    // shared_from_this(), through the timers and the grid push, and that needs an owning
    // shared_ptr.
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker(new ZKOSFenwaImagePickerIccpController());
    picker->construct(maxImagesCount, columnNumber, std::move(delegate), pushPhotoPickerVc);
    return picker;
}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaImagePickerIccpController::initWithSelectedAssetsSelectedPhotosIndex(
    Assets selectedAssets, Images selectedPhotos, int64_t index)
{
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker(new ZKOSFenwaImagePickerIccpController());
    // This entry does not go through construct(), so there is no album list at the root, no access
    // check, no tip and no polling. The options that construct() would set have to be set here
    // where they matter.
    picker->m_pushPhotoPickerVc = false;
    auto preview = ZKOSFenwaPhotoPreviewIccpController::create();
    picker->setViewControllers({ preview }, false);
    // Room for every given item again, and the select buttons to put them back with.
    picker->setMaxImagesCount(std::max<int64_t>(9, static_cast<int64_t>(selectedAssets.size())));
    // The limit set just above is the larger of 9 and the number of assets: 3 assets leave it at
    // 9, 12 raise it to 12. The size is read there, before the list is moved away here.
    picker->setSelectedAssets(std::move(selectedAssets));
    picker->configDefaultSetting();
    preview->setPhotos(std::move(selectedPhotos));
    preview->setCurrentIndex(index);
    // The picker owns the preview through its stack and the preview owns this block, so a strong
    // capture would keep both alive for good.
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> weak = picker;
    preview->doneButtonClickBlockWithPreviewType = [weak](const Images& photos, const Assets& assets, bool isSelectOriginalPhoto) {
        auto self = weak.lock();
        if (!self)
            return;
        // The report holds the picker strongly and copies the lists, since it may run after the
        // dismissal, when the block's reference arguments are gone and the caller may have let go
        // of the picker.
        auto report = [self, photos, assets, isSelectOriginalPhoto] {
            if (self->didFinishPickingPhotosHandle)
                self->didFinishPickingPhotosHandle(photos, assets, isSelectOriginalPhoto);
        };
        if (self->autoDismiss)
            self->dismissViewController(true, report);
        else
            report();
    };
    return picker;
}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaImagePickerIccpController::initCropTypeWithAssetPhotoCompletion(AssetPointer asset,
    ImagePointer photo, std::function<void(const ImagePointer&, const AssetPointer&)> completion)
{
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker(new ZKOSFenwaImagePickerIccpController());
    picker->m_pushPhotoPickerVc = false;
    auto preview = ZKOSFenwaPhotoPreviewIccpController::create();
    picker->setViewControllers({ preview }, false);
    picker->setMaxImagesCount(1);
    picker->setAllowPickingImage(true);
    picker->setAllowCrop(true);
    picker->setSelectedAssets({ std::move(asset) });
    picker->configDefaultSetting();
    preview->setPhotos({ std::move(photo) });
    preview->isCropImage = true;
    preview->setCurrentIndex(0);
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> weak = picker;
    // Unlike the preview entry above, this one dismisses without looking at autoDismiss, and the
    // completion is called from the dismissal's own completion. The photo and asset are copied
    // into it for the same reason of lifetime.
    preview->doneButtonClickBlockCropMode = [weak, completion](const ImagePointer& cropImage, const AssetPointer& cropped) {
        auto self = weak.lock();
        if (!self)
            return;
        self->dismissViewController(true, [completion, cropImage, cropped] {
            if (completion)
                completion(cropImage, cropped);
        });
    };
    return picker;
}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountColumnNumberDelegate(
    int64_t maxImagesCount, int64_t columnNumber, std::weak_ptr<FenwaImagePickerControllerDelegate> delegate)
{
    return initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(maxImagesCount, columnNumber, std::move(delegate), true);
}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountDelegate(
    int64_t maxImagesCount, std::weak_ptr<FenwaImagePickerControllerDelegate> delegate)
{
    // Callers who give no column number get 4 columns, and the grid is pushed on top of the album
    // list.
    return initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(maxImagesCount, 4, std::move(delegate), true);
}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaImagePickerIccpController::create(int64_t maxImagesCount,
    int64_t columnNumber, std::weak_ptr<FenwaImagePickerControllerDelegate> delegate, bool pushPhotoPickerVc)
{
    return initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(maxImagesCount, columnNumber, std::move(delegate),
        pushPhotoPickerVc);
}

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaImagePickerIccpController::create()
{
    return initWithMaxImagesCountDelegate(9, {});
}

ZKOSFenwaImagePickerIccpController::~ZKOSFenwaImagePickerIccpController()
{
    // The HUD is a subview of the window and not of the picker's view, so it would stay on screen
    // after the picker unless it is taken off here; the timers are stopped for the same reason.
    if (m_timer)
        m_timer->invalidate();
    if (m_checkPermissionTimer)
        m_checkPermissionTimer->invalidate();
    if (m_progressHUD)
        m_progressHUD->removeFromSuperview();
}

void ZKOSFenwaImagePickerIccpController::construct(int64_t maxImagesCount, int64_t columnNumber,
    std::weak_ptr<FenwaImagePickerControllerDelegate> delegate, bool pushPhotoPickerVc)
{
    TOV_ASSERT_MAIN_THREAD("ZKOSFenwaImagePickerIccpController::construct");
    m_pushPhotoPickerVc = pushPhotoPickerVc;
    // The album list is the root even when the grid is pushed over it, so going back from the grid
    // leads to the albums. albumPickerController() relies on it being first in the stack.
    auto albumList = FenwaAlbumPickerController::create();
    albumList->isFirstAppear = true;
    albumList->columnNumber = columnNumber;
    setViewControllers({ albumList }, false);

    // Zero and negative limits fall back to 9, so a caller can pass 0 to mean the default.
    setMaxImagesCount(maxImagesCount > 0 ? maxImagesCount : 9);
    setPickerDelegate(std::move(delegate));
    m_selection.setAssets({});
    allowPickingOriginalPhoto = true;
    setAllowPickingVideo(true);
    setAllowPickingImage(true);
    allowTakePicture = true;
    allowTakeVideo = true;
    videoMaximumDuration = 600;
    setSortAscendingByModificationDate(true);
    autoDismiss = true;
    setColumnNumber(columnNumber);
    configDefaultSetting();

    // The screens' views load when the picker is shown, after the caller's settings.
    checkAccessAtStart();
}

void ZKOSFenwaImagePickerIccpController::checkAccessAtStart()
{
    auto manager = ZKOSFenwaImageIccpManager::manager();
    // Limited access is tested inside the authorised branch because it counts as authorised: the
    // grid is pushed as usual, and the tip and the poll come on top of that. The early return
    // keeps the code for missing access from running as well.
    if (manager->authorizationStatusAuthorized()) {
        if (manager->authorizationStatusLimited()) {
            createTipAtPositions(limitedTipTop(), limitedTipTop() + kLimitedButtonOffset - kNavigationBarHeight);
            startLimitedPoll();
        }
        pushPhotoPickerViewController();
        return;
    }
    auto photos = tov::PhotoLibrary::sharedPhotoLibrary();
    // The flag has to be set before createTipAtPositions() is called below, which reads it to
    // choose the text and to leave out the settings button.
    if (!photos) {
        // A library that cannot be opened (its index is damaged) is no question of
        // access: saying "allow access" would send the user to a setting that cannot help.
        m_libraryUnreadable = true;
        auto error = tov::PhotoLibrary::sharedPhotoLibraryOpenError();
        tov::logLine("Picker: the photo library could not be read: " + (error ? error->localizedDescription() : std::string("no library")));
    }
    createTipAtPositions(kTipY, kSettingButtonY);
    // Polling starts just while the user has yet to answer. After a refusal the tip stays and no
    // timer runs.
    if (photos && photos->authorizationStatus() == tov::AuthorizationStatus::NotDetermined)
        startUndeterminedPoll();
}

double ZKOSFenwaImagePickerIccpController::limitedTipTop() const
{
    // The key window's inset replaces the screen's when there is a window. With an inset of 47 the
    // tip starts at 47 + 44 = 91, and the callers put its button at 91 + 104 - 44 = 151, right
    // under the 60-high tip.
    double inset = tov::Screen::main().safeAreaInsets().top;
    if (auto window = tov::Application::shared().keyWindow())
        inset = window->windowSafeAreaInsets().top;
    return inset + kNavigationBarHeight;
}

void ZKOSFenwaImagePickerIccpController::createTipAtPositions(double tipY, double buttonY)
{
    // Clearing first makes a second call replace the tip instead of stacking another one over it.
    // It also drops a pending position, so at most one tip is waiting.
    removeTip();
    // The tip floats over every pushed screen, in the picker's own view; before that
    // view exists it waits for it.
    if (!isViewLoaded()) {
        // viewDidLoad() calls back with these two positions. If removeTip() runs before that, the
        // pending tip is dropped and never shows.
        m_pendingTip = { tipY, buttonY };
        return;
    }
    auto container = view();
    const double width = container->bounds().width();
    m_tipLabel = tov::Label::create({ 8, tipY, width - 16, kTipHeight });
    m_tipLabel->setTextAlignment(tov::TextAlignment::Center);
    m_tipLabel->setNumberOfLines(0);
    m_tipLabel->setFont(tov::Font::systemFont(16));
    m_tipLabel->setTextColor(tov::SystemColor::label());
    m_tipLabel->autoresizingMask = tov::AutoresizingFlexibleWidth;
    // In this case m_settingBtn stays null, which is why the other methods that touch the button
    // test it on its own and not together with the label.
    if (m_libraryUnreadable) {
        m_tipLabel->setText(FenwaImagePicker::fenwa_localizedStringForKey("The photo library could not be read."));
        container->addSubview(m_tipLabel);
        return;
    }
    m_tipLabel->setText(FenwaImagePicker::fenwa_localizedFormat(
        "Allow %@ to access your album in \"Settings -> Privacy -> Photos\"", FenwaCommonTools::fenwa_getAppName().value_or("")));
    container->addSubview(m_tipLabel);

    m_settingBtn = tov::Button::buttonWithType(tov::ButtonType::System);
    m_settingBtn->setTitle(settingBtnTitleStr, tov::ControlStateNormal);
    m_settingBtn->titleLabel()->setFont(tov::Font::systemFont(18));
    m_settingBtn->setFrame({ 0, buttonY, width, kSettingButtonHeight });
    m_settingBtn->autoresizingMask = tov::AutoresizingFlexibleWidth;
    // The button belongs to the picker's view, so its action holds the picker weakly to avoid a
    // cycle.
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> weak
        = std::static_pointer_cast<ZKOSFenwaImagePickerIccpController>(shared_from_this());
    m_settingBtn->addAction(
        [weak](tov::Control&) {
            if (auto self = weak.lock())
                self->settingBtnClick();
        },
        tov::ControlEventTouchUpInside);
    container->addSubview(m_settingBtn);
}

void ZKOSFenwaImagePickerIccpController::removeTip()
{
    m_pendingTip.reset();
    if (m_tipLabel)
        m_tipLabel->removeFromSuperview();
    if (m_settingBtn)
        m_settingBtn->removeFromSuperview();
    m_tipLabel = nullptr;
    m_settingBtn = nullptr;
}

void ZKOSFenwaImagePickerIccpController::startUndeterminedPoll()
{
    // The last argument makes the timer fire once. Its handler looks at the access again and calls
    // this method anew while there is still no answer, so the chain ends by itself.
    m_timer = tov::Timer::scheduledTimer(kAccessPollInterval, std::static_pointer_cast<ZKOSFenwaImagePickerIccpController>(shared_from_this()),
        &ZKOSFenwaImagePickerIccpController::onUndeterminedTimer, false);
}

void ZKOSFenwaImagePickerIccpController::startLimitedPoll()
{
    // This poll has its own timer, because it begins when the undetermined poll has ended and
    // follows a different question: whether limited access has become full.
    m_checkPermissionTimer = tov::Timer::scheduledTimer(kAccessPollInterval,
        std::static_pointer_cast<ZKOSFenwaImagePickerIccpController>(shared_from_this()),
        &ZKOSFenwaImagePickerIccpController::onLimitedTimer, false);
}

void ZKOSFenwaImagePickerIccpController::onUndeterminedTimer(tov::Timer&) { observeAuthrizationStatusChange(); }

void ZKOSFenwaImagePickerIccpController::onLimitedTimer(tov::Timer&) { observeLimitedAuthrizationStatusChange(); }

void ZKOSFenwaImagePickerIccpController::observeAuthrizationStatusChange()
{
    // The fired timer is dropped before anything else, so that m_timer holds either the next one
    // scheduled below or null.
    if (m_timer)
        m_timer->invalidate();
    m_timer = nullptr;
    auto photos = tov::PhotoLibrary::sharedPhotoLibrary();
    if (photos && photos->authorizationStatus() == tov::AuthorizationStatus::NotDetermined)
        startUndeterminedPoll();
    auto manager = ZKOSFenwaImageIccpManager::manager();
    // This return covers both the undecided case, where the next timer is already set, and a
    // refusal, where polling ends and the tip remains.
    if (!manager->authorizationStatusAuthorized())
        return;
    // The first tip goes before the grid is pushed; if access turns out to be limited, another tip
    // is put up below at the position under the navigation bar.
    removeTip();
    pushPhotoPickerViewController();
    // When the album list is the screen in view, as when no grid is pushed, its table is set up
    // now that there is access to read albums.
    if (auto albumList = albumPickerController(); albumList && visibleViewController() == albumList)
        albumList->configTableView();
    if (manager->authorizationStatusLimited()) {
        createTipAtPositions(limitedTipTop(), limitedTipTop() + kLimitedButtonOffset - kNavigationBarHeight);
        startLimitedPoll();
    }
}

void ZKOSFenwaImagePickerIccpController::observeLimitedAuthrizationStatusChange()
{
    if (m_checkPermissionTimer)
        m_checkPermissionTimer->invalidate();
    m_checkPermissionTimer = nullptr;
    auto photos = tov::PhotoLibrary::sharedPhotoLibrary();
    // With no library there is nothing to ask, so the polling stops here and the tip is left as it
    // is.
    if (!photos)
        return;
    // Full access removes the tip and ends the polling, and limited access schedules another look.
    // In the remaining cases the polling ends with the tip still in place.
    switch (photos->authorizationStatusForAccessLevel(tov::AccessLevel::ReadWrite)) {
    case tov::AuthorizationStatus::Authorized:
        removeTip();
        break;
    case tov::AuthorizationStatus::Limited:
        startLimitedPoll();
        break;
    default:
        break;
    }
}

void ZKOSFenwaImagePickerIccpController::isHiddenTopTip(bool hidden)
{
    // This acts on the views that exist at the moment. A tip still pending is not touched, and
    // createTipAtPositions() makes new views that know nothing of an earlier call.
    if (m_tipLabel)
        m_tipLabel->setHidden(hidden);
    if (m_settingBtn)
        m_settingBtn->setHidden(hidden);
}

void ZKOSFenwaImagePickerIccpController::settingBtnClick()
{
    auto settings = tov::PhotoAccessSettingsViewController::create(FenwaCommonTools::fenwa_getAppName().value_or(""));
    settings->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    presentViewController(settings, true);
}

std::shared_ptr<FenwaAlbumPickerController> ZKOSFenwaImagePickerIccpController::albumPickerController() const
{
    // front() on an empty stack would be undefined behaviour. The cast below gives null when the
    // root is a preview screen, as with the two preview entries.
    if (viewControllers().empty())
        return nullptr;
    return std::dynamic_pointer_cast<FenwaAlbumPickerController>(viewControllers().front());
}

void ZKOSFenwaImagePickerIccpController::pushPhotoPickerViewController()
{
    // The preview entries clear this flag, and a caller can do so through construct(); the access
    // check can then run to its end without a grid appearing.
    if (!m_pushPhotoPickerVc)
        return;
    auto grid = ZKOSFenwaPhotoPickerIccpController::create();
    grid->isFirstAppear = true;
    grid->columnNumber = columnNumber();
    auto self = std::static_pointer_cast<ZKOSFenwaImagePickerIccpController>(shared_from_this());
    // The grid lists the camera roll on its worker; here only the album is found.
    ZKOSFenwaImageIccpManager::manager()->getCameraRollAlbumUnlistedCompletion([self, grid](auto album) {
        // The album is given to the grid before the push, so the grid has its model by the time it
        // comes on screen. The callback holds both the picker and the grid, which keeps them alive
        // until the album has been looked up.
        grid->model = std::move(album);
        self->pushViewController(grid, true);
    });
}

// ---- Selection.

void ZKOSFenwaImagePickerIccpController::setPickerDelegate(std::weak_ptr<FenwaImagePickerControllerDelegate> delegate)
{
    TOV_ASSERT_MAIN_THREAD("ZKOSFenwaImagePickerIccpController::setPickerDelegate");
    // The first use copies the weak pointer and the second moves it, so this order matters: moved
    // first, it would leave m_pickerDelegate empty.
    m_pickerDelegate = delegate;
    ZKOSFenwaImageIccpManager::manager()->setPickerDelegate(std::move(delegate));
}

void ZKOSFenwaImagePickerIccpController::addSelectedModel(const AssetModel& model)
{
    TOV_ASSERT_MAIN_THREAD("ZKOSFenwaImagePickerIccpController::addSelectedModel");
    m_selection.add(model);
}

void ZKOSFenwaImagePickerIccpController::removeSelectedModel(const AssetModel& model)
{
    TOV_ASSERT_MAIN_THREAD("ZKOSFenwaImagePickerIccpController::removeSelectedModel");
    m_selection.remove(model);
}

void ZKOSFenwaImagePickerIccpController::setSelectedAssets(Assets assets)
{
    TOV_ASSERT_MAIN_THREAD("ZKOSFenwaImagePickerIccpController::setSelectedAssets");
    m_selection.setAssets(std::move(assets));
}

// ---- Options shown on screen.

void ZKOSFenwaImagePickerIccpController::columnNumberDidChange(int64_t columns)
{
    // A picker that starts on a preview has no album list, and the change is then simply not
    // passed on.
    if (auto albumList = albumPickerController())
        albumList->columnNumber = columns;
}

tov::Rect ZKOSFenwaImagePickerIccpController::cropContainerBounds() const
{
    // Asking for the bounds must not depend on the view being there: until it is loaded, the
    // answer comes from the options' own version.
    return isViewLoaded() ? viewIfLoaded()->bounds() : FenwaImagePickerOptions::cropContainerBounds();
}

void ZKOSFenwaImagePickerIccpController::configDefaultBtnTitle()
{
    // The base resets the strings first, and the views already built then take them over. Views
    // built later read the strings themselves when they are created.
    FenwaImagePickerOptions::configDefaultBtnTitle();
    if (m_settingBtn)
        m_settingBtn->setTitle(settingBtnTitleStr, tov::ControlStateNormal);
    if (m_HUDLabel)
        m_HUDLabel->setText(processHintStr);
}

// ---- Look.

void ZKOSFenwaImagePickerIccpController::viewDidLoad()
{
    NavigationController::viewDidLoad();
    needShowStatusBar = !prefersStatusBarHidden();
    view()->setBackgroundColor(tov::SystemColor::tertiarySystemBackground());
    navigationBar()->setTranslucent(true);
    ZKOSFenwaImageIccpManager::manager()->setShouldFixOrientation(false);
    oKButtonTitleColorNormal = rgb255(83, 179, 17);
    oKButtonTitleColorDisabled = rgb255(83, 179, 17, 0.5);
    navigationBar()->setTintColor(barItemTextColor());
    configNavigationBarAppearance();
    // The pending value is copied before the call because createTipAtPositions() starts with
    // removeTip(), which resets m_pendingTip while its numbers are still needed.
    if (auto pending = m_pendingTip)
        createTipAtPositions(pending->first, pending->second);
    // The caller's settings came after the initialiser: the images take its theme
    // colour.
    if (!imagesMatchThemeColor())
        configDefaultImageName();
}

void ZKOSFenwaImagePickerIccpController::configNaviTitleAppearance() { configNavigationBarAppearance(); }

void ZKOSFenwaImagePickerIccpController::configNavigationBarAppearance()
{
    // Changes made before the view loads need no work here, since viewDidLoad() calls this method
    // once the bar can be styled.
    if (!isViewLoaded())
        return;
    auto bar = navigationBar();
    auto appearance = tov::NavigationBarAppearance::withOpaqueBackground();
    tov::Color background = naviBgColor().value_or(rgb255(34, 34, 34));
    // viewDidLoad() makes the bar translucent before it calls this, so the colour normally ends up
    // at 0.85 alpha; a bar made opaque later gets the colour as it was given.
    if (bar->isTranslucent())
        background = background.withAlphaComponent(0.85);
    appearance.backgroundColor = background;
    appearance.titleColor = naviTitleColor();
    appearance.titleFont = naviTitleFont();
    bar->setStandardAppearance(appearance);
    // The same appearance is set for both states, so the bar does not change its look when the
    // content is scrolled to the edge.
    bar->setScrollEdgeAppearance(appearance);
}

void ZKOSFenwaImagePickerIccpController::configBarButtonItemAppearance()
{
    // Bar items draw in the bar's tint; the toolkit has no per-item text appearance,
    // so the text colour is the tint and the font stays the bar's.
    if (isViewLoaded())
        navigationBar()->setTintColor(barItemTextColor());
}

void ZKOSFenwaImagePickerIccpController::viewWillAppear(bool animated)
{
    NavigationController::viewWillAppear(animated);
    configNavigationBarAppearance();
}

void ZKOSFenwaImagePickerIccpController::viewWillDisappear(bool animated)
{
    NavigationController::viewWillDisappear(animated);
    // The HUD hangs in the window, so it would stay over the next screen if the picker left
    // without taking it off.
    hideProgressHUD();
}

void ZKOSFenwaImagePickerIccpController::viewDidLayoutSubviews()
{
    NavigationController::viewDidLayoutSubviews();
    layoutProgressHUD();
}

void ZKOSFenwaImagePickerIccpController::viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator)
{
    NavigationController::viewWillTransitionToSize(size, coordinator);
    // cropRect() answers the variant of the orientation in force, so the turn needs
    // nothing more; the hosts draw no status bar to show again.
}

tov::StatusBarStyle ZKOSFenwaImagePickerIccpController::preferredStatusBarStyle() const
{
    return statusBarStyle;
}

uint32_t ZKOSFenwaImagePickerIccpController::supportedInterfaceOrientations() const
{
    // Only a video player that has presented another screen over itself is held to portrait. With
    // an empty stack the cast gives null and the test ends before top is used.
    auto top = topViewController();
    if (std::dynamic_pointer_cast<ZKOSFenwaVideoPlayerIccpController>(top) && top->presentedViewController())
        return tov::InterfaceOrientationMaskPortrait;
    return tov::InterfaceOrientationMaskAll;
}

// ---- HUD.

void ZKOSFenwaImagePickerIccpController::showProgressHUD()
{
    // The HUD is built at the first use and kept, so later calls merely put it back. Its text is
    // read here once; configDefaultBtnTitle() renews it if the strings change.
    if (!m_progressHUD) {
        m_progressHUD = tov::Button::buttonWithType(tov::ButtonType::Custom);
        m_progressHUD->accessibilityIdentifier = "picker.progressHUD";
        m_progressHUD->setBackgroundColor(tov::Color::clear());
        m_HUDContainer = tov::View::create();
        m_HUDContainer->layer()->setCornerRadius(8);
        m_HUDContainer->setClipsToBounds(true);
        m_HUDContainer->setBackgroundColor(tov::Color::darkGray().withAlphaComponent(0.7));
        m_HUDIndicatorView = tov::ActivityIndicatorView::create(tov::ActivityIndicatorViewStyle::White);
        m_HUDLabel = tov::Label::create();
        m_HUDLabel->setTextAlignment(tov::TextAlignment::Center);
        m_HUDLabel->setText(processHintStr);
        m_HUDLabel->setFont(tov::Font::systemFont(15));
        m_HUDLabel->setTextColor(tov::Color::white());
        m_HUDContainer->addSubview(m_HUDLabel);
        m_HUDContainer->addSubview(m_HUDIndicatorView);
        m_progressHUD->addSubview(m_HUDContainer);
    }
    // This is needed on each show and not just after building, because hideProgressHUD() stops the
    // indicator.
    m_HUDIndicatorView->startAnimating();
    std::shared_ptr<tov::Window> window = tov::Application::shared().keyWindow();
    // Without a key window the one holding the picker's view is used. If there is neither, the HUD
    // is not attached to a window, though its timeout still runs.
    if (!window && isViewLoaded() && viewIfLoaded()->window())
        window = std::static_pointer_cast<tov::Window>(viewIfLoaded()->window()->shared_from_this());
    if (window)
        window->addSubview(m_progressHUD);
    view()->setNeedsLayout();
    layoutProgressHUD();
    // Each show adds one and each timeout takes one off, so a later show is not cut short by an
    // earlier timeout. With a timeout of 15 seconds and shows at 0 and 5, the count goes from 2 to
    // 1 at 15 and the HUD stays; at 20 it reaches 0 and the HUD is hidden.
    ++m_HUDTimeoutCount;
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> weak
        = std::static_pointer_cast<ZKOSFenwaImagePickerIccpController>(shared_from_this());
    tov::DispatchQueue::main()->after(static_cast<double>(timeout()), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        --self->m_HUDTimeoutCount;
        if (self->m_HUDTimeoutCount <= 0) {
            self->m_HUDTimeoutCount = 0;
            self->hideProgressHUD();
        }
    });
}

void ZKOSFenwaImagePickerIccpController::hideProgressHUD()
{
    if (!m_progressHUD)
        return;
    // The views are kept for the next show and the timeout count is left alone, since the timeouts
    // already scheduled will still take it down.
    m_HUDIndicatorView->stopAnimating();
    m_progressHUD->removeFromSuperview();
}

bool ZKOSFenwaImagePickerIccpController::isProgressHUDShown() const
{
    // Hiding detaches the HUD without destroying it, so the pointer alone does not tell whether it
    // is shown.
    return m_progressHUD && m_progressHUD->superview() != nullptr;
}

void ZKOSFenwaImagePickerIccpController::layoutProgressHUD()
{
    if (!m_progressHUD || !isViewLoaded())
        return;
    const tov::Rect bounds = viewIfLoaded()->bounds();
    const tov::Rect bar = navigationBar()->frame();
    // The HUD begins under the navigation bar, which leaves the bar's buttons uncovered. A bar at
    // y 47 with height 44 ends at 91, so in a view 812 high the HUD is 721 high.
    const double barBottom = bar.origin.y + bar.size.height;
    m_progressHUD->setFrame({ 0, barBottom, bounds.width(), bounds.height() - barBottom });
    m_HUDContainer->setFrame({ (bounds.width() - kHUDWidth) / 2, (m_progressHUD->bounds().height() - kHUDHeight - barBottom) / 2,
        kHUDWidth, kHUDHeight });
    // These frames are fixed to the 120 x 90 box: 45 + 30 + 45 = 120 centres the indicator, and
    // the label runs from 40 to 90, the bottom of the box. A change of the box size has to be
    // carried over here.
    m_HUDIndicatorView->setFrame({ 45, 15, 30, 30 });
    m_HUDLabel->setFrame({ 0, 40, 120, 50 });
}

// ---- Alerts and cancel.

std::shared_ptr<tov::AlertController> ZKOSFenwaImagePickerIccpController::showAlertWithTitle(const std::string& title)
{
    auto alert = tov::AlertController::create(title, "", tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create(FenwaImagePicker::fenwa_localizedStringForKey("OK"), tov::AlertActionStyle::Default));
    presentViewController(alert, true);
    return alert;
}

void ZKOSFenwaImagePickerIccpController::cancelButtonClick()
{
    // The strong reference is captured by the dismissal's completion, so the picker is still there
    // to report the cancel even if its presenter was the last to hold it.
    auto self = std::static_pointer_cast<ZKOSFenwaImagePickerIccpController>(shared_from_this());
    if (autoDismiss) {
        dismissViewController(true, [self] { self->callDelegateMethod(); });
        return;
    }
    callDelegateMethod();
}

void ZKOSFenwaImagePickerIccpController::callDelegateMethod()
{
    // The delegate may let go of the picker; keep it for the length of the report.
    auto self = shared_from_this();
    // The delegate is told first and the handle after it; the two are independent, so a caller who
    // sets both hears of the cancel twice.
    if (auto delegate = pickerDelegate())
        delegate->fenwa_imagePickerControllerDidCancel(*this);
    if (imagePickerControllerDidCancelHandle)
        imagePickerControllerDidCancelHandle();
}
