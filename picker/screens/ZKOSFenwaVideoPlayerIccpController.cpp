/*
 * Plays one video inside the picker and hands the result to the picker's delegate and handlers, as
 * the asset itself or, when editing is allowed, as an exported file. Loading starts two
 * independent requests, one for a cover photo and one for a player item, and either may answer
 * first. The player, play button and tool bar are made only when the item arrives, so the other
 * methods check them for null. Playing hides the bars; a tap, the end of the video or the app
 * resigning active brings them back. Done ends in dismissAndCallDelegateMethod, with or without an
 * export before it, while Edit hands the model over to the trim screen.
 */
#include "picker/screens/ZKOSFenwaVideoPlayerIccpController.h"

#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaVideoCropIccpController.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kButtonMargin = 12;
constexpr double kMinimumButtonWidth = 44;
// Matches the 28 point height of the icon and label placed inside the strip.
constexpr double kErrorStripHeight = 28;

// Title colour for Done when no picker supplies its own; the disabled state uses it at half alpha.
tov::Color doneGreen()
{
    return tov::Color(83 / 255.0, 179 / 255.0, 17 / 255.0);
}

}

// The instance has to be owned by a shared_ptr, because loading, button set-up and dismissal call
// shared_from_this().
std::shared_ptr<ZKOSFenwaVideoPlayerIccpController> ZKOSFenwaVideoPlayerIccpController::create()
{
    return std::shared_ptr<ZKOSFenwaVideoPlayerIccpController>(new ZKOSFenwaVideoPlayerIccpController());
}

ZKOSFenwaVideoPlayerIccpController::~ZKOSFenwaVideoPlayerIccpController()
{
    stopObserving();
}

// Looked up on each call rather than stored. The result is null when the screen is not in a
// navigation controller or that controller is of another type, so callers need a fallback.
std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaVideoPlayerIccpController::picker() const
{
    return std::dynamic_pointer_cast<ZKOSFenwaImagePickerIccpController>(navigationController());
}

// Runs on final removal and again from the destructor; resetting a token that is already empty
// does nothing.
void ZKOSFenwaVideoPlayerIccpController::stopObserving()
{
    m_resignActiveToken.reset();
    m_playedToEndToken.reset();
}

void ZKOSFenwaVideoPlayerIccpController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Remembers whether the status bar was showing at load. Pausing and leaving restore it only in
    // that case, so a bar that was hidden on entry stays hidden.
    needShowStatusBar = !m_statusBarHidden;
    view()->setBackgroundColor(tov::Color::black());
    if (auto p = picker())
        setTitle(p->previewBtnTitleStr);
    configMoviePlayer();
    // The observer's closure holds the screen weakly; a strong capture would keep the screen alive
    // for as long as the registration lasts.
    std::weak_ptr<ZKOSFenwaVideoPlayerIccpController> weak = std::static_pointer_cast<ZKOSFenwaVideoPlayerIccpController>(shared_from_this());
    m_resignActiveToken = tov::NotificationCenter::defaultCenter()->addObserverForName(tov::kApplicationWillResignActiveNotification,
        nullptr, [weak](const tov::Notification&) {
            if (auto self = weak.lock())
                self->pausePlayerAndShowNaviBar();
        });
}

// Pauses directly instead of through pausePlayerAndShowNaviBar, so leaving the screen stops the
// sound without touching the navigation bar or tool bar.
void ZKOSFenwaVideoPlayerIccpController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (needShowStatusBar)
        m_statusBarHidden = false;
    if (m_player)
        m_player->pause();
}

void ZKOSFenwaVideoPlayerIccpController::didRemoveForGood()
{
    stopObserving();
    if (m_player)
        m_player->pause();
}

tov::StatusBarStyle ZKOSFenwaVideoPlayerIccpController::preferredStatusBarStyle() const
{
    if (auto p = picker())
        return p->preferredStatusBarStyle();
    return tov::StatusBarStyle::LightContent;
}

void ZKOSFenwaVideoPlayerIccpController::configMoviePlayer()
{
    // Without an asset neither request is made, so no player, play button or tool bar ever
    // appears.
    if (!m_model || !m_model->asset)
        return;
    auto manager = ZKOSFenwaImageIccpManager::manager();
    std::weak_ptr<ZKOSFenwaVideoPlayerIccpController> weak = std::static_pointer_cast<ZKOSFenwaVideoPlayerIccpController>(shared_from_this());
    manager->getPhotoWithAssetCompletion(m_model->asset,
        [weak](std::shared_ptr<tov::Image> photo, const tov::RequestInfo& info, bool isDegraded) {
            auto self = weak.lock();
            if (!self)
                return;
            // Only a missing photo combined with an iCloud error counts as a sync failure. The
            // strip is updated on each answer, so a later photo hides it again.
            const bool syncFailed = !photo && FenwaCommonTools::isICloudSyncError(info.error);
            auto strip = self->iCloudErrorView();
            strip->setHidden(!syncFailed);
            if (syncFailed)
                self->view()->bringSubviewToFront(strip.get());
            // A degraded photo is not accepted as the cover. Done and Edit stay disabled until the
            // full one arrives, because the cover is part of what the delegate receives. The
            // buttons may not exist yet; configBottomToolBar then reads m_cover to set their first
            // state.
            if (photo && !isDegraded) {
                self->m_cover = std::move(photo);
                if (self->m_doneButton)
                    self->m_doneButton->setEnabled(true);
                if (self->m_editButton)
                    self->m_editButton->setEnabled(true);
            }
        });
    manager->getVideoWithAssetCompletion(m_model->asset, [weak](std::shared_ptr<tov::PlayerItem> item, const tov::RequestInfo&) {
        if (auto self = weak.lock())
            self->didGetPlayerItem(std::move(item));
    });
}

void ZKOSFenwaVideoPlayerIccpController::didGetPlayerItem(std::shared_ptr<tov::PlayerItem> item)
{
    // Without the video there is nothing to play: no play button, no bar; the user
    // goes back with the navigation bar.
    if (!item)
        return;
    m_player = tov::Player::createWithPlayerItem(item);
    m_playerLayer = tov::PlayerLayer::layerWithPlayer(m_player);
    m_playerLayer->setFrame(view()->bounds());
    view()->layer()->addSublayer(m_playerLayer);
    // The play button comes before the tool bar, since configBottomToolBar passes both to the
    // picker's configuration block.
    configPlayButton();
    configBottomToolBar();
    std::weak_ptr<ZKOSFenwaVideoPlayerIccpController> weak = std::static_pointer_cast<ZKOSFenwaVideoPlayerIccpController>(shared_from_this());
    // Filtered by this item, so another player reaching its end does not bring the bars back here.
    m_playedToEndToken = tov::NotificationCenter::defaultCenter()->addObserverForName(tov::kPlayerItemDidPlayToEndTimeNotification,
        item.get(), [weak](const tov::Notification&) {
            if (auto self = weak.lock())
                self->pausePlayerAndShowNaviBar();
        });
    // The player layer and controls were just added above whatever was there. If the photo request
    // answered first, its error strip would be covered by them.
    if (m_iCloudErrorView)
        view()->bringSubviewToFront(m_iCloudErrorView.get());
    // The play button and tool bar were created without frames; the layout pass gives them their
    // positions.
    view()->setNeedsLayout();
}

void ZKOSFenwaVideoPlayerIccpController::configPlayButton()
{
    m_playButton = tov::Button::create();
    m_playButton->accessibilityIdentifier = "videoPreview.play";
    m_playButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("FenwaVideoPreviewPlay"), tov::ControlStateNormal);
    m_playButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("FenwaVideoPreviewPlayHL"), tov::ControlStateHighlighted);
    std::weak_ptr<ZKOSFenwaVideoPlayerIccpController> weak = std::static_pointer_cast<ZKOSFenwaVideoPlayerIccpController>(shared_from_this());
    m_playButton->addAction(
        [weak](tov::Control&) {
            if (auto self = weak.lock())
                self->playButtonClick();
        },
        tov::ControlEventTouchUpInside);
    view()->addSubview(m_playButton);
}

void ZKOSFenwaVideoPlayerIccpController::configBottomToolBar()
{
    m_toolBar = tov::View::create();
    m_toolBar->accessibilityIdentifier = "videoPreview.toolBar";
    const double grey = 34 / 255.0;
    m_toolBar->setBackgroundColor(tov::Color(grey, grey, grey, 0.7));
    m_doneButton = tov::Button::create();
    m_doneButton->accessibilityIdentifier = "videoPreview.done";
    m_doneButton->titleLabel()->setFont(tov::Font::systemFont(16));
    // Enabled at once if the cover arrived before the player item, otherwise by the photo callback
    // later.
    m_doneButton->setEnabled(m_cover != nullptr);
    if (auto p = picker()) {
        m_doneButton->setTitle(p->doneBtnTitleStr, tov::ControlStateNormal);
        m_doneButton->setTitleColor(p->oKButtonTitleColorNormal, tov::ControlStateNormal);
        m_doneButton->setTitleColor(p->oKButtonTitleColorDisabled, tov::ControlStateDisabled);
    } else {
        m_doneButton->setTitle(FenwaImagePicker::fenwa_localizedStringForKey("Done"), tov::ControlStateNormal);
        m_doneButton->setTitleColor(doneGreen(), tov::ControlStateNormal);
        m_doneButton->setTitleColor(doneGreen().withAlphaComponent(0.5), tov::ControlStateDisabled);
    }
    std::weak_ptr<ZKOSFenwaVideoPlayerIccpController> weak = std::static_pointer_cast<ZKOSFenwaVideoPlayerIccpController>(shared_from_this());
    m_doneButton->addAction(
        [weak](tov::Control&) {
            if (auto self = weak.lock())
                self->doneButtonClick();
        },
        tov::ControlEventTouchUpInside);
    auto p = picker();
    const double seconds = m_model && m_model->asset ? m_model->asset->duration : 0;
    // Edit is offered only when the rounded length exceeds one second: 1.4 rounds to 1 and gets no
    // button, 1.5 rounds to 2 and does.
    if (p && p->allowEditVideo && std::round(seconds) > 1) {
        m_editButton = tov::Button::create();
        m_editButton->accessibilityIdentifier = "videoPreview.edit";
        m_editButton->titleLabel()->setFont(tov::Font::systemFont(16));
        m_editButton->setEnabled(m_cover != nullptr);
        m_editButton->setTitle(p->editBtnTitleStr, tov::ControlStateNormal);
        m_editButton->setTitleColor(p->oKButtonTitleColorNormal, tov::ControlStateNormal);
        m_editButton->setTitleColor(p->oKButtonTitleColorDisabled, tov::ControlStateDisabled);
        m_editButton->addAction(
            [weak](tov::Control&) {
                if (auto self = weak.lock())
                    self->editButtonClick();
            },
            tov::ControlEventTouchUpInside);
        m_toolBar->addSubview(m_editButton);
    }
    m_toolBar->addSubview(m_doneButton);
    view()->addSubview(m_toolBar);
    // Called after all controls are in place, so the block can restyle them. The edit button is
    // null when the video is too short or editing is off.
    if (p && p->videoPreviewPageUIConfigBlock)
        p->videoPreviewPageUIConfigBlock({ m_playButton, m_toolBar, m_editButton, m_doneButton });
}

// Built hidden on first use and reused afterwards; the photo callback decides whether it shows.
std::shared_ptr<tov::View> ZKOSFenwaVideoPlayerIccpController::iCloudErrorView()
{
    if (m_iCloudErrorView)
        return m_iCloudErrorView;
    const double width = view()->bounds().width();
    // Sits 10 points below a 44 point navigation bar: with a 20 point status bar, y is 74.
    m_iCloudErrorView = tov::View::create({ 0, FenwaCommonTools::fenwa_statusBarHeight() + 44 + 10, width, kErrorStripHeight });
    m_iCloudErrorView->accessibilityIdentifier = "videoPreview.iCloudError";
    auto icon = tov::ImageView::create({ 20, 0, 28, 28 });
    icon->setImage(MyBundle::fenwa_imageNamedFromMyBundle("iCloudError"));
    m_iCloudErrorView->addSubview(icon);
    // The label starts 5 points after the icon, which ends at 48, and stops 10 points short of the
    // right edge: 53 + (width - 63) = width - 10.
    auto label = tov::Label::create({ 53, 0, width - 63, 28 });
    label->setFont(tov::Font::systemFont(10));
    label->setTextColor(tov::Color::white());
    label->setText(FenwaImagePicker::fenwa_localizedStringForKey("iCloud sync failed"));
    m_iCloudErrorView->addSubview(label);
    m_iCloudErrorView->setHidden(true);
    view()->addSubview(m_iCloudErrorView);
    return m_iCloudErrorView;
}

void ZKOSFenwaVideoPlayerIccpController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    const tov::Rect b = view()->bounds();
    // The status bar counts only when the view is as tall as the screen; in a shorter view the
    // content starts right below the navigation bar height.
    const double statusBar = b.height() == tov::Screen::main().bounds().height() ? FenwaCommonTools::fenwa_statusBarHeight() : 0;
    const double top = statusBar + tov::NavigationBar::kHeight;
    if (m_playerLayer)
        m_playerLayer->setFrame(b);
    // The bar's background extends down through the bottom safe area while the buttons keep
    // kToolBarHeight at its top. With an inset of 34 the bar is 34 points taller than the buttons.
    const double barHeight = kToolBarHeight + FenwaCommonTools::fenwa_safeAreaInsets().bottom;
    if (m_toolBar) {
        m_toolBar->setFrame({ 0, b.height() - barHeight, b.width(), barHeight });
        m_doneButton->sizeToFit();
        const double width = m_doneButton->frame().width();
        m_doneButton->setFrame({ b.width() - width - kButtonMargin, 0, std::max(kMinimumButtonWidth, width), kToolBarHeight });
    }
    if (m_editButton) {
        m_editButton->sizeToFit();
        m_editButton->setFrame({ kButtonMargin, 0, m_editButton->frame().width(), kToolBarHeight });
    }
    // The button fills the whole area between the bars, so a tap anywhere there plays or pauses.
    // The height is clamped at zero for a view too short to hold both bars.
    if (m_playButton)
        m_playButton->setFrame({ 0, top, b.width(), std::max(0.0, b.height() - top - barHeight) });
    // Runs last on each layout pass, so frames set by the block override the ones above. The
    // controls it receives may still be null before the player item arrives.
    if (auto p = picker(); p && p->videoPreviewPageDidLayoutSubviewsBlock)
        p->videoPreviewPageDidLayoutSubviewsBlock({ m_playButton, m_toolBar, m_editButton, m_doneButton });
}

// Toggles playback, taking a nonzero rate to mean that the video is playing.
void ZKOSFenwaVideoPlayerIccpController::playButtonClick()
{
    if (!m_player)
        return;
    if (m_player->rate() != 0) {
        pausePlayerAndShowNaviBar();
        return;
    }
    // Posted before playback starts, with the player as the object, and only on the way to
    // playing, not when pausing.
    tov::NotificationCenter::defaultCenter()->postNotificationName(kVideoPlayNotification, m_player);
    auto item = m_player->currentItem();
    // A video that ran to its end restarts from zero; one paused midway continues from where it
    // stopped.
    if (item && item->currentTime() == item->duration())
        m_player->seekToTime(tov::MediaTime::zero());
    m_player->play();
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true);
    if (m_toolBar)
        m_toolBar->setHidden(true);
    // Only the icon goes away. The button stays in place and takes the tap that pauses the video.
    m_playButton->setImage(nullptr, tov::ControlStateNormal);
    m_statusBarHidden = true;
}

// Shared by the play button, the end of the video, the app resigning active and Edit. Each part is
// checked first, since the app can resign active before the player item has arrived.
void ZKOSFenwaVideoPlayerIccpController::pausePlayerAndShowNaviBar()
{
    if (m_player)
        m_player->pause();
    if (m_toolBar)
        m_toolBar->setHidden(false);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false);
    if (m_playButton)
        m_playButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("FenwaVideoPreviewPlay"), tov::ControlStateNormal);
    if (needShowStatusBar)
        m_statusBarHidden = false;
}

void ZKOSFenwaVideoPlayerIccpController::doneButtonClick()
{
    if (!m_model || !m_model->asset || ZKOSFenwaImageIccpManager::manager()->isAssetCannotBeSelected(*m_model->asset))
        return;
    auto p = picker();
    // Without a picker or without editing there is nothing to export. The next step handles a
    // missing picker by dismissing just this screen.
    if (!p || !p->allowEditVideo) {
        dismissAndCallDelegateMethod();
        return;
    }
    // Edit mode: the video is exported with the picker's preset first.
    p->showProgressHUD();
    if (m_player)
        m_player->pause();
    std::weak_ptr<ZKOSFenwaVideoPlayerIccpController> weak = std::static_pointer_cast<ZKOSFenwaVideoPlayerIccpController>(shared_from_this());
    // Both export outcomes end here with exactly one of path and error set, and callDelegateMethod
    // relies on that. If the screen is gone by then, the result is dropped.
    auto finish = [weak](std::optional<std::string> path, std::optional<std::string> error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_outputPath = std::move(path);
        self->m_errorMsg = std::move(error);
        if (auto p = self->picker())
            p->hideProgressHUD();
        self->dismissAndCallDelegateMethod();
    };
    ZKOSFenwaImageIccpManager::manager()->getVideoOutputPathWithAssetPresetNameSuccessFailure(
        m_model->asset, p->presetName, [finish](const std::string& outputPath) { finish(outputPath, std::nullopt); },
        [finish](const std::string& errorMessage, const std::optional<tov::Error>&) { finish(std::nullopt, errorMessage); });
}

void ZKOSFenwaVideoPlayerIccpController::editButtonClick()
{
    auto p = picker();
    if (!p || !m_model)
        return;
    // Brings the bars back before the trim screen covers this one, so they are showing when the
    // user returns from it; the pause in viewWillDisappear would leave them hidden.
    if (m_player)
        pausePlayerAndShowNaviBar();
    auto trim = ZKOSFenwaVideoCropIccpController::create();
    trim->model = m_model;
    // The trim screen is presented modally rather than pushed, so it is given the picker instead
    // of finding it through a navigation controller.
    trim->imagePickerVc = p;
    trim->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    trim->modalTransitionStyle = tov::ModalTransitionStyle::CrossDissolve;
    presentViewController(trim, true);
}

void ZKOSFenwaVideoPlayerIccpController::dismissAndCallDelegateMethod()
{
    auto p = picker();
    if (!p) {
        dismissViewController(true);
        return;
    }
    // With autoDismiss the result is reported only once the dismissal has finished. Without it the
    // result is reported at once and the picker stays on screen.
    if (p->autoDismiss) {
        // The picker and this screen may have no other owner once dismissed: the
        // completion keeps both until the delegate has heard the result.
        auto self = std::static_pointer_cast<ZKOSFenwaVideoPlayerIccpController>(shared_from_this());
        p->dismissViewController(true, [self, p] {
            (void)p;
            self->callDelegateMethod();
        });
        return;
    }
    callDelegateMethod();
}

// Reports to the delegate first and then to the handler block; either may be absent, and when both
// are set both are called. allowEditVideo chooses which pair of callbacks is used.
void ZKOSFenwaVideoPlayerIccpController::callDelegateMethod()
{
    auto p = picker();
    if (!p || !m_model)
        return;
    auto delegate = p->pickerDelegate();
    if (p->allowEditVideo) {
        // The cover goes out only together with an exported file. After a failed export the
        // receiver gets a null cover, no path and the error message.
        const auto cover = m_outputPath ? m_cover : nullptr;
        if (delegate)
            delegate->imagePickerControllerDidFinishPickingAndEditingVideoOutputPathError(*p, cover, m_outputPath, m_errorMsg);
        if (p->didFinishPickingAndEditingVideoHandle)
            p->didFinishPickingAndEditingVideoHandle(cover, m_outputPath, m_errorMsg);
        return;
    }
    // Without editing, the original asset is passed on together with the cover, and no file is
    // written here.
    if (delegate)
        delegate->imagePickerControllerDidFinishPickingVideoSourceAssets(*p, m_cover, m_model->asset);
    if (p->didFinishPickingVideoHandle)
        p->didFinishPickingVideoHandle(m_cover, m_model->asset);
}
