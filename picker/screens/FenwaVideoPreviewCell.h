#pragma once

// The video page of the preview pager: the asset played in a player layer filling the
// page, under a play button that leaves the pager's bars free. Play starts from the
// beginning again once the end was reached and hides the bars; pause (a second tap,
// the end of the item, the pager scrolling, or the application resigning active)
// shows them again. An iCloud sync failure of the still image or the video shows the
// "iCloud sync failed" mark and is reported through iCloudSyncFailedHandle.
// Main thread only; the pager's collection view holds it. Each setModel (or
// setVideoURL) drops the previous player and builds a new one.

#include "picker/screens/ZKOSFenwaAssetPreviewIccpCell.h"
#include "platform/foundation/ObserverList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tov {
class Button;
class Control;
class Image;
class ImageView;
class Label;
class Player;
class PlayerItem;
class PlayerLayer;
class PhotoAsset;
}

class FenwaVideoPreviewCell : public ZKOSFenwaAssetPreviewIccpCell {
public:
    // Posted with the player as object whenever playback starts.
    static constexpr const char* kVideoPlayNotification = "FENWA_VIDEO_PLAY_NOTIFICATION";

    static std::shared_ptr<FenwaVideoPreviewCell> create(const std::string& reuseIdentifier = {});
    ~FenwaVideoPreviewCell() override;
    std::string className() const override { return "FenwaVideoPreviewCell"; }

    const std::shared_ptr<tov::Player>& player() const { return m_player; }
    const std::shared_ptr<tov::PlayerLayer>& playerLayer() const { return m_playerLayer; }
    const std::shared_ptr<tov::Button>& playButton() const { return m_playButton; }
    const std::shared_ptr<tov::ImageView>& iCloudErrorIcon() const { return m_iCloudErrorIcon; }
    const std::shared_ptr<tov::Label>& iCloudErrorLabel() const { return m_iCloudErrorLabel; }
    // The asset's display image, kept (not shown).
    const std::shared_ptr<tov::Image>& cover() const { return m_cover; }
    const std::optional<std::string>& videoURL() const { return m_videoURL; }
    // Plays a file when no model is set.
    void setVideoURL(std::string path);
    std::function<void(const std::shared_ptr<const tov::PhotoAsset>& asset, bool isSyncFailed)> iCloudSyncFailedHandle;

    void playButtonClick(tov::Control&);
    // Pauses, shows the play image again and lets the pager show its bars.
    void pausePlayerAndShowNaviBar();

    void configSubviews() override;
    void setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model) override;
    void photoPreviewCollectionViewDidScroll() override;
    void layoutSubviews() override;

protected:
    friend class tov::View;
    using ZKOSFenwaAssetPreviewIccpCell::ZKOSFenwaAssetPreviewIccpCell;

private:
    std::shared_ptr<FenwaVideoPreviewCell> self();
    void configMoviePlayer();
    void configPlayerWithItem(std::shared_ptr<tov::PlayerItem> item);
    void configPlayButton();
    void showICloudError(bool show);
    void pausePlayerIfPlaying();

    // Main thread only.
    std::shared_ptr<tov::Player> m_player;
    std::shared_ptr<tov::PlayerLayer> m_playerLayer;
    std::shared_ptr<tov::Button> m_playButton;
    std::shared_ptr<tov::Image> m_cover;
    std::optional<std::string> m_videoURL;
    std::shared_ptr<tov::ImageView> m_iCloudErrorIcon;
    std::shared_ptr<tov::Label> m_iCloudErrorLabel;
    tov::ObserverToken m_resignActiveObservation;
    tov::ObserverToken m_playToEndObservation;
    // Counts the players built, so a late answer for an older model is dropped.
    uint64_t m_playerSerial { 0 };
};
