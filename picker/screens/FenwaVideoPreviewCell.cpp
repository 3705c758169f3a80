/*
 * Turns a model or a file path into a player, its layer and a play button, and switches between
 * playing and paused. setModel and setVideoURL both end in configMoviePlayer, which drops the old
 * player, raises m_playerSerial and either requests the still and the item or opens the file;
 * configPlayerWithItem then builds the new set. A tap while playing, the end of the item,
 * scrolling and resigning active all meet in pausePlayerAndShowNaviBar. Play and pause both call
 * singleTapGestureBlock, which carries no argument to tell them apart.
 */
#include "picker/screens/FenwaVideoPreviewCell.h"

#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/mediakit/PlayerLayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The play button leaves the pager's top bar (64) and tool bar (44) free.
constexpr double kPlayButtonTop = 64;
constexpr double kPlayButtonBottom = 44;
constexpr double kErrorMarkTop = 54;
constexpr double kErrorIconLeft = 20;
constexpr double kErrorLabelLeft = 53;
constexpr double kErrorMarkSide = 28;

}

std::shared_ptr<FenwaVideoPreviewCell> FenwaVideoPreviewCell::create(const std::string& reuseIdentifier)
{
    return makePage<FenwaVideoPreviewCell>(reuseIdentifier);
}

FenwaVideoPreviewCell::~FenwaVideoPreviewCell()
{
    // The player is shared with its layer and with callers of player(), so it can outlive the
    // page; paused here, it does not play on unseen.
    if (m_player)
        m_player->pause();
}

std::shared_ptr<FenwaVideoPreviewCell> FenwaVideoPreviewCell::self()
{
    // Needs a shared_ptr that already owns the page, so neither the constructor nor the destructor
    // may call this.
    return std::static_pointer_cast<FenwaVideoPreviewCell>(shared_from_this());
}

// showICloudError and layoutSubviews use the two error views without a null check, so this has to
// run before either of them.
void FenwaVideoPreviewCell::configSubviews()
{
    // Held weakly because the page itself keeps the observation's token: a strong capture would
    // keep the page alive through its own observer.
    std::weak_ptr<tov::View> weak = weak_from_this();
    m_resignActiveObservation = tov::NotificationCenter::defaultCenter()->addObserverForName(tov::kApplicationWillResignActiveNotification,
        nullptr, [weak](const tov::Notification&) {
            if (auto page = std::static_pointer_cast<FenwaVideoPreviewCell>(weak.lock()))
                page->pausePlayerIfPlaying();
        });

    m_iCloudErrorIcon = tov::ImageView::create();
    m_iCloudErrorIcon->setImage(MyBundle::fenwa_imageNamedFromMyBundle("iCloudError"));
    m_iCloudErrorIcon->setHidden(true);
    m_iCloudErrorLabel = tov::Label::create();
    m_iCloudErrorLabel->setFont(tov::Font::systemFont(10));
    m_iCloudErrorLabel->setTextColor(tov::Color(1, 1, 1));
    m_iCloudErrorLabel->setText(FenwaImagePicker::fenwa_localizedStringForKey("iCloud sync failed"));
    m_iCloudErrorLabel->setHidden(true);
    contentView()->addSubview(m_iCloudErrorIcon);
    contentView()->addSubview(m_iCloudErrorLabel);
}

void FenwaVideoPreviewCell::setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model)
{
    // The base goes first, as configMoviePlayer reads the new model back through model().
    ZKOSFenwaAssetPreviewIccpCell::setModel(std::move(model));
    configMoviePlayer();
}

void FenwaVideoPreviewCell::setVideoURL(std::string path)
{
    // While a model is set the path is only stored: configMoviePlayer prefers the model and
    // rebuilds that model's player.
    m_videoURL = std::move(path);
    configMoviePlayer();
}

void FenwaVideoPreviewCell::showICloudError(bool show)
{
    m_iCloudErrorIcon->setHidden(!show);
    m_iCloudErrorLabel->setHidden(!show);
}

void FenwaVideoPreviewCell::configMoviePlayer()
{
    // The layer is set together with the player, so one check covers both. Dropping the
    // observation stops the old item's end from pausing the next player. The old play button stays
    // until configPlayButton replaces it, and playButtonClick ignores it while there is no player.
    if (m_player) {
        m_playerLayer->removeFromSuperlayer();
        m_player->pause();
        m_player.reset();
        m_playerLayer.reset();
        m_playToEndObservation.reset();
    }
    // Raised even when no player follows. If model A was requested under serial 1 and model B
    // under 2, A's late item finds 2 in the page, not 1, and is dropped.
    const uint64_t serial = ++m_playerSerial;
    const auto currentModel = model();
    if (!currentModel) {
        if (m_videoURL)
            configPlayerWithItem(tov::PlayerItem::createWithURL(*m_videoURL));
        return;
    }
    std::weak_ptr<FenwaVideoPreviewCell> weak = self();
    auto asset = currentModel->asset;
    auto manager = ZKOSFenwaImageIccpManager::manager();
    // The still only fills m_cover; the player is built from the second request and does not wait
    // for this one.
    manager->getPhotoWithAssetCompletion(asset, [weak, asset, serial](std::shared_ptr<tov::Image> photo, const tov::RequestInfo& info, bool) {
        auto page = weak.lock();
        if (!page || page->m_playerSerial != serial)
            return;
        if (!photo) {
            const bool syncFailed = FenwaCommonTools::isICloudSyncError(info.error);
            page->showICloudError(syncFailed);
            // Called for other failures too, with syncFailed false. The video request reports in
            // the same way, so one model can lead to two calls.
            if (page->iCloudSyncFailedHandle)
                page->iCloudSyncFailedHandle(asset, syncFailed);
            return;
        }
        page->m_cover = std::move(photo);
    });
    manager->getVideoWithAssetCompletion(asset, [weak, asset, serial](std::shared_ptr<tov::PlayerItem> item, const tov::RequestInfo& info) {
        // The page is touched on the main thread only, so the answer is passed on with its own
        // copies of item and info. The serial is compared after the hop, since the model may
        // change while the block waits.
        tov::dispatchAsyncMain([weak, asset, serial, item, info] {
            auto page = weak.lock();
            if (!page || page->m_playerSerial != serial)
                return;
            if (!item) {
                const bool syncFailed = FenwaCommonTools::isICloudSyncError(info.error);
                page->showICloudError(syncFailed);
                if (page->iCloudSyncFailedHandle)
                    page->iCloudSyncFailedHandle(asset, syncFailed);
            }
            // Without an item the player still comes, with its button: playing does nothing.
            page->configPlayerWithItem(item);
        });
    });
}

void FenwaVideoPreviewCell::configPlayerWithItem(std::shared_ptr<tov::PlayerItem> item)
{
    m_player = item ? tov::Player::createWithPlayerItem(item) : tov::Player::create();
    m_playerLayer = tov::PlayerLayer::layerWithPlayer(m_player);
    m_playerLayer->setBackgroundColor(tov::Color(0, 0, 0));
    m_playerLayer->setFrame(bounds());
    // Index 0 puts the video beneath the play button and the error mark.
    contentView()->layer()->insertSublayer(m_playerLayer, 0);
    configPlayButton();
    if (item) {
        std::weak_ptr<FenwaVideoPreviewCell> weak = self();
        // Bound to this item, so the end of another page's video leaves this page alone.
        m_playToEndObservation = tov::NotificationCenter::defaultCenter()->addObserverForName(tov::kPlayerItemDidPlayToEndTimeNotification,
            item.get(), [weak](const tov::Notification&) {
                if (auto page = weak.lock())
                    page->pausePlayerAndShowNaviBar();
            });
    }
}

void FenwaVideoPreviewCell::configPlayButton()
{
    // Each new player brings a new button; without the removal the old ones would pile up in the
    // page.
    if (m_playButton)
        m_playButton->removeFromSuperview();
    m_playButton = tov::Button::create();
    m_playButton->accessibilityIdentifier = "FenwaVideoPreviewPlay";
    m_playButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("FenwaVideoPreviewPlay"), tov::ControlStateNormal);
    m_playButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("FenwaVideoPreviewPlayHL"), tov::ControlStateHighlighted);
    m_playButton->addTarget(self(), &FenwaVideoPreviewCell::playButtonClick, tov::ControlEventTouchUpInside);
    contentView()->addSubview(m_playButton);
    // The new button lies on top and would cover the mark: with a status bar of 20 the mark spans
    // 74 to 102, while the button starts at 64.
    contentView()->bringSubviewToFront(m_iCloudErrorIcon.get());
    contentView()->bringSubviewToFront(m_iCloudErrorLabel.get());
    setNeedsLayout();
}

void FenwaVideoPreviewCell::playButtonClick(tov::Control&)
{
    if (!m_player)
        return;
    if (m_player->rate() != 0) {
        pausePlayerAndShowNaviBar();
        return;
    }
    tov::NotificationCenter::defaultCenter()->postNotificationName(kVideoPlayNotification, m_player);
    if (const auto& item = m_player->currentItem()) {
        // Played to the end: play again from the start.
        const tov::MediaTime duration = item->duration();
        // An unknown or indefinite duration is not numeric and never counts as the end. A 12 s
        // item standing at 12 s starts over; one paused at 7 s goes on from there.
        if (duration.isNumeric() && tov::MediaTime::compare(item->currentTime(), duration) >= 0)
            m_player->seekToTime(tov::MediaTime::zero());
    }
    m_player->play();
    // The whole page stays a tap target; only the play image goes.
    m_playButton->setImage(nullptr, tov::ControlStateNormal);
    if (singleTapGestureBlock)
        singleTapGestureBlock();
}

void FenwaVideoPreviewCell::pausePlayerAndShowNaviBar()
{
    if (m_player)
        m_player->pause();
    if (m_playButton)
        m_playButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("FenwaVideoPreviewPlay"), tov::ControlStateNormal);
    if (singleTapGestureBlock)
        singleTapGestureBlock();
}

// The rate check matters because pausePlayerAndShowNaviBar calls singleTapGestureBlock even when
// nothing plays. During a scroll the first call pauses, and the later ones find rate 0 and leave
// the bars alone.
void FenwaVideoPreviewCell::pausePlayerIfPlaying()
{
    if (m_player && m_player->rate() != 0)
        pausePlayerAndShowNaviBar();
}

void FenwaVideoPreviewCell::photoPreviewCollectionViewDidScroll()
{
    pausePlayerIfPlaying();
}

void FenwaVideoPreviewCell::layoutSubviews()
{
    ZKOSFenwaAssetPreviewIccpCell::layoutSubviews();
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    // Layout can come before any player exists, hence the checks on the layer and the button.
    if (m_playerLayer)
        m_playerLayer->setFrame(bounds());
    // A page 667 high gives a button of 667 - 64 - 44 = 559.
    if (m_playButton)
        m_playButton->setFrame({ { 0, kPlayButtonTop }, { width, height - kPlayButtonTop - kPlayButtonBottom } });
    const double top = FenwaCommonTools::fenwa_statusBarHeight() + kErrorMarkTop;
    m_iCloudErrorIcon->setFrame({ { kErrorIconLeft, top }, { kErrorMarkSide, kErrorMarkSide } });
    // Leaves 10 points free on the right: a page 320 wide gives a label of 320 - 53 - 10 = 257.
    m_iCloudErrorLabel->setFrame({ { kErrorLabelLeft, top }, { width - kErrorLabelLeft - 10, kErrorMarkSide } });
}
