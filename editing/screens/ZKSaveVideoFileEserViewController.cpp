/*
 * Plays a finished video and offers to save it to the photo library or share it. The view
 * accessors create their views on first use, viewDidLoad assembles them and builds the player from
 * the file path, so the path must be set before the view loads, and viewWillLayoutSubviews places
 * everything. Save and share both pause playback, check that the file is still there, and on
 * success show a toast and post the ad notice. Their callbacks hold the screen weakly, so a result
 * that arrives after it is gone touches nothing.
 */
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKEditEserVideoPlayer.h"

#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKObjectDispatch.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/mediakit/VideoPlayerController.h"
#include "platform/mediakit/VideoPlayerManager.h"
#include "platform/mediakit/VideoPlayerStandardControlView.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActivityType.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"

#include <filesystem>

using namespace tov;

namespace {

// Exactly holds the rows laid out in viewWillLayoutSubviews: 5 above the buttons, 60 for a button,
// 25 for its caption, 5 between, 25 for the path line, which makes 120. Change it together with
// them.
constexpr double kPanelHeight = 120;
constexpr double kButtonSize = 60;
constexpr double kToastSeconds = 1;
// The share's ad notice waits for the toast to show first.
constexpr double kShareNoticeDelay = 0.2;

// The English text is both the key and the fallback, so rewording a caller's text also changes the
// key it looks up.
std::string appLocalized(const std::string& text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

// For keys that differ from the shown text: "Successed" falls back to "Success".
std::string localized(const std::string& key, const std::string& text)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text);
}

std::shared_ptr<Label> makeCaption(const std::string& text, double size, TextAlignment alignment, int lines)
{
    auto label = Label::create();
    label->setText(text);
    label->setFont(Font::systemFont(size));
    label->setTextColor(Color::white());
    label->setTextAlignment(alignment);
    label->setNumberOfLines(lines);
    label->setAdjustsFontSizeToFitWidth(true);
    // Lets a long translation shrink before it is cut off: 12 points may go down to 3.6.
    label->setMinimumScaleFactor(0.3);
    return label;
}

void postNotice(const char* name)
{
    NotificationCenter::defaultCenter()->postNotificationName(name);
}

}

std::shared_ptr<ZKSaveVideoFileEserViewController> ZKSaveVideoFileEserViewController::create()
{
    return std::shared_ptr<ZKSaveVideoFileEserViewController>(new ZKSaveVideoFileEserViewController());
}

// Needs an owning shared pointer, so it can't be used from the constructor.
std::shared_ptr<ZKSaveVideoFileEserViewController> ZKSaveVideoFileEserViewController::self()
{
    return std::static_pointer_cast<ZKSaveVideoFileEserViewController>(shared_from_this());
}

const std::shared_ptr<View>& ZKSaveVideoFileEserViewController::containerView()
{
    if (!m_containerView)
        m_containerView = View::create();
    return m_containerView;
}

const std::shared_ptr<VideoPlayerStandardControlView>& ZKSaveVideoFileEserViewController::controlView()
{
    if (!m_controlView)
        m_controlView = ZKEditEserVideoPlayer::makeControlView();
    return m_controlView;
}

const std::shared_ptr<View>& ZKSaveVideoFileEserViewController::saveShareView()
{
    if (!m_saveShareView) {
        m_saveShareView = View::create();
        m_saveShareView->setBackgroundColor(ZKColorConstructors::colorWithHexRGB("#191919"));
    }
    return m_saveShareView;
}

const std::shared_ptr<Button>& ZKSaveVideoFileEserViewController::saveButton()
{
    if (!m_saveButton) {
        m_saveButton = Button::create();
        m_saveButton->setImage(ImageResources::named("zkos_compressed_eoes_save"), ControlStateNormal);
        m_saveButton->setTitle("", ControlStateNormal);
        m_saveButton->accessibilityIdentifier = "save";
        // Registered inside the creation branch, so the action is added once however often layout
        // or the callbacks ask for the button.
        m_saveButton->addTarget(self(), &ZKSaveVideoFileEserViewController::onSaveItemViewTouched, ControlEventTouchUpInside);
    }
    return m_saveButton;
}

const std::shared_ptr<Button>& ZKSaveVideoFileEserViewController::shareButton()
{
    if (!m_shareButton) {
        m_shareButton = Button::create();
        m_shareButton->setImage(ImageResources::named("zkos_compressed_eoes_share"), ControlStateNormal);
        m_shareButton->setTitle("", ControlStateNormal);
        m_shareButton->accessibilityIdentifier = "share";
        m_shareButton->addTarget(self(), &ZKSaveVideoFileEserViewController::onShareItemViewTouched, ControlEventTouchUpInside);
    }
    return m_shareButton;
}

const std::shared_ptr<Label>& ZKSaveVideoFileEserViewController::saveLabel()
{
    if (!m_saveLabel)
        m_saveLabel = makeCaption(appLocalized("Save to Photos"), 12, TextAlignment::Center, 0);
    return m_saveLabel;
}

const std::shared_ptr<Label>& ZKSaveVideoFileEserViewController::shareLabel()
{
    if (!m_shareLabel)
        m_shareLabel = makeCaption(localized("Share", "Share"), 12, TextAlignment::Center, 0);
    return m_shareLabel;
}

const std::shared_ptr<Label>& ZKSaveVideoFileEserViewController::afterCachedLabel()
{
    // Starts empty because the text depends on the file path; viewDidLoad fills it in.
    if (!m_afterCachedLabel)
        m_afterCachedLabel = makeCaption("", 14, TextAlignment::Left, 1);
    return m_afterCachedLabel;
}

void ZKSaveVideoFileEserViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::black());
    // The bar items hang on this screen's own navigation item, so strong captures in their
    // handlers would keep the screen alive.
    std::weak_ptr<ZKSaveVideoFileEserViewController> weakSelf = self();
    navigationItem()->setRightBarButtonItem(BarButtonItem::createWithSystemItem(BarButtonSystemItem::Done, [weakSelf](BarButtonItem&) {
        if (auto screen = weakSelf.lock())
            screen->onDoneBarItemTouched();
    }));
    navigationItem()->setLeftBarButtonItem(BarButtonItem::createWithImage(ImageResources::named("zkos_navi_eoes_back"), BarButtonItemStyle::Done,
        [weakSelf](BarButtonItem&) {
            if (auto screen = weakSelf.lock())
                screen->onBackBarItemTouched();
        }));

    view()->addSubview(containerView());
    m_player = ZKEditEserVideoPlayer::makePlayer(containerView(), controlView(), m_videoFilePath);

    view()->addSubview(saveShareView());
    // The spelled-out element type converts the button and label pointers to View pointers; a bare
    // braced list of mixed types would not compile.
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> { saveButton(), shareButton(), saveLabel(), shareLabel(), afterCachedLabel() })
        saveShareView()->addSubview(part);
    // Only the last path component is shown: a path ending in "/clips/a.mp4" gives "/My
    // Creation/a.mp4" after the localized prefix.
    const std::string fileName = std::filesystem::path(m_videoFilePath).filename().string();
    afterCachedLabel()->setText(appLocalized("Cached to local path: /My Creation") + "/" + fileName);
    // Added when the view loads, not on each appearance, so coming back to this screen doesn't
    // record the path again.
    if (!m_videoFilePath.empty())
        ZKAskForRateEorsManager::shareInstance()->lastEditFilePaths().push_back(m_videoFilePath);
}

void ZKSaveVideoFileEserViewController::viewWillAppear(bool animated)
{
    ZKBaseViewController::viewWillAppear(animated);
    // Undoes the flag set in viewWillDisappear; without this the player would go on treating the
    // screen as hidden after a return.
    if (m_player)
        m_player->setViewControllerDisappear(false);
}

void ZKSaveVideoFileEserViewController::viewWillDisappear(bool animated)
{
    ZKBaseViewController::viewWillDisappear(animated);
    if (m_player)
        m_player->setViewControllerDisappear(true);
}

void ZKSaveVideoFileEserViewController::viewWillLayoutSubviews()
{
    ZKBaseViewController::viewWillLayoutSubviews();
    const Size size = view()->bounds().size;
    const double banner = sizeOfBannerAdView().height;
    const double bottom = bannerAdViewBottomOffsetFromBrimvaleSuperView();
    // The 16 is the gap of 8 above the panel plus 8 left below it. With a height of 800, a banner
    // of 50 and an offset of 34 the container gets 580, the panel spans 588 to 708, and the banner
    // area starts at 716.
    containerView()->setFrame({ 0, 0, size.width, size.height - banner - bottom - kPanelHeight - 16 });
    const Rect container = containerView()->frame();
    saveShareView()->setFrame({ 8, container.maxY() + 8, container.size.width - 16, kPanelHeight });
    const double w = saveShareView()->frame().size.width;
    // Three equal gaps around two buttons: a panel 360 wide gives 80, so save starts at 80, share
    // at 220, and 80 remain on the right.
    const double gap = (w - 2 * kButtonSize) / 3;
    saveButton()->setFrame({ gap, 5, kButtonSize, kButtonSize });
    shareButton()->setFrame({ 2 * gap + kButtonSize, 5, kButtonSize, kButtonSize });
    // Read back only after both buttons are placed, since the captions take their left edge, width
    // and top from these frames.
    const Rect save = saveButton()->frame();
    const Rect share = shareButton()->frame();
    saveLabel()->setFrame({ save.origin.x, save.maxY(), save.size.width, 25 });
    shareLabel()->setFrame({ share.origin.x, share.maxY(), share.size.width, 25 });
    afterCachedLabel()->setFrame({ 16, shareLabel()->frame().maxY() + 5, w - 32, 25 });
}

bool ZKSaveVideoFileEserViewController::fileExists() const
{
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing. A directory at
    // that path counts as missing too.
    return !m_videoFilePath.empty() && std::filesystem::is_regular_file(m_videoFilePath, error);
}

// Picks the album a saved copy goes to: the first one in fetch order that contains the source
// asset and has a title. Without an asset or such an album the default name is used.
std::string ZKSaveVideoFileEserViewController::albumNameForAsset(const std::shared_ptr<const PhotoAsset>& asset)
{
    if (!asset)
        return kDefaultAlbumName;
    const auto albums = AssetCollection::fetchAssetCollectionsContainingAsset(*asset, AssetCollectionType::Album);
    for (size_t i = 0; i < albums.count(); ++i) {
        const auto album = albums.objectAtIndex(i);
        if (album && !album->localizedTitle.empty())
            return album->localizedTitle;
    }
    return kDefaultAlbumName;
}

void ZKSaveVideoFileEserViewController::onSaveItemViewTouched(Control&)
{
    TOV_ASSERT_MAIN_THREAD("ZKSaveVideoFileEserViewController::onSaveItemViewTouched");
    // Blocks a second save while one is running. Each way out, early return, success or failure,
    // has to enable the button again.
    saveButton()->setEnabled(false);
    if (m_player)
        m_player->currentPlayerManager()->pause();
    std::weak_ptr<ZKSaveVideoFileEserViewController> weakSelf = self();
    // Shared by the missing file check and the library's failure callback, so both show the same
    // toast and give the button back.
    auto fail = [weakSelf] {
        if (auto screen = weakSelf.lock()) {
            screen->showToastMessageAutoDismissAfter(localized("Failed", "Failed"), kToastSeconds);
            screen->saveButton()->setEnabled(true);
        }
    };
    // A file gone from Documents would leave the button disabled for good.
    if (!fileExists()) {
        fail();
        return;
    }
    ZKOSCustomPhotoCataAlbum::saveVideoWithUrlToAlbumCompletionFailure(
        PhotoLibrary::sharedPhotoLibrary(), m_videoFilePath, albumNameForAsset(m_videoAsset),
        [weakSelf](const ZKOSCustomPhotoCataAlbum::SavedObject&) {
            // Toast and button belong to the main thread, so the result is moved there whichever
            // thread reports it. The screen is locked inside the moved block, at the moment it is
            // used.
            ZKObjectDispatch::dispatch_main_sync_safe([weakSelf] {
                auto screen = weakSelf.lock();
                if (!screen)
                    return;
                screen->showToastMessageAutoDismissAfter(appLocalized("Saved to the Photos app"), kToastSeconds);
                postNotice(kShouldShowFullscreenAdNotification);
                screen->saveButton()->setEnabled(true);
            });
        },
        [fail](const Error&) { ZKObjectDispatch::dispatch_main_sync_safe(fail); });
}

void ZKSaveVideoFileEserViewController::onShareItemViewTouched(Control&)
{
    if (m_player)
        m_player->currentPlayerManager()->pause();
    // Unlike save, nothing was disabled before this point, so there is no state to restore.
    if (!fileExists())
        return;
    auto sheet = ActivityViewController::create({ ActivityItem::fileURL(m_videoFilePath) });
    sheet->excludedActivityTypes = { ActivityType::Print, ActivityType::AssignToContact, ActivityType::AddToReadingList, ActivityType::OpenInIBooks };
    std::weak_ptr<ZKSaveVideoFileEserViewController> weakSelf = self();
    sheet->completionWithItemsHandler = [weakSelf](const std::string&, bool completed, const std::vector<ActivityItem>&, const std::optional<Error>&) {
        auto screen = weakSelf.lock();
        // Closing the sheet without sharing reports completed as false and shows neither toast nor
        // ad notice.
        if (!screen || !completed)
            return;
        screen->showToastMessageAutoDismissAfter(localized("Successed", "Success"), kToastSeconds);
        // The toast lasts 1 second, so the notice goes out while it is still up. The block
        // captures nothing and posts even if the screen has been closed meanwhile.
        DispatchQueue::main()->after(kShareNoticeDelay, [] { postNotice(kShouldShowFullscreenAdNotification); });
    };
    // Where the sheet appears as a popover it needs an anchor. The rectangle is in the share
    // button's own coordinates, hence bounds and not frame.
    if (auto popover = sheet->popoverPresentationController()) {
        popover->setSourceView(shareButton());
        popover->sourceRect = shareButton()->bounds();
    }
    presentViewController(sheet, true);
}

void ZKSaveVideoFileEserViewController::onDoneBarItemTouched()
{
    auto stack = navigationController();
    // The navigation stack is dismissed as a whole when there is one; otherwise the screen
    // dismisses itself. The notice is posted from the completion, so listeners pop to the root
    // only after the dismissal has finished, and it captures nothing because the screen may be
    // gone by then.
    std::shared_ptr<ViewController> presented = stack ? std::static_pointer_cast<ViewController>(stack) : self();
    presented->dismissViewController(true, [] { postNotice(kPopToRootNotification); });
}

void ZKSaveVideoFileEserViewController::onBackBarItemTouched()
{
    // Goes back one screen within the stack and posts no notice, unlike Done; outside a stack it
    // does nothing.
    if (auto stack = navigationController())
        stack->popViewController(true);
}
