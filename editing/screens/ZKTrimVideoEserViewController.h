#pragma once

// The trim screen: one video in a player above the trim timeline. In export mode it
// writes the range the knobs chose into Documents (through the trim builder, else
// through the photo library's own export session) behind a waiting HUD and pushes the
// edit result screen; in trim-range mode Done dismisses it and the delegate reads
// startTime and stopTime. Main thread only; its openers present it as the root of a
// navigation controller, full screen. The screen's views are built in code.

#include "frame/screen/ZKBaseViewController.h"
#include "frame/screen/ZKTrimRangeScreen.h"
#include "frame/screen/ZKTrimVideoEserViewControllerDelegate.h"
#include "timeline/ZKTimelinePlayStatusTrrmmReceiver.h"

#include "platform/foundation/Error.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class Control;
class ImageView;
class Label;
class Player;
class PlayerLayer;
class ProgressHUD;
class View;
}
class ZKCompositionEsecBuilderFactory;
class ZKCompositionEsecExporter;
class ZKTimelineEsec;
class ZKVideoEsecItem;
class ZKVideoTimelineTrrmmView;

class ZKTrimVideoEserViewController : public ZKBaseViewController, public ZKTimelinePlayStatusTrrmmReceiver, public ZKTrimRangeScreen {
public:
    static std::shared_ptr<ZKTrimVideoEserViewController> create();

    // Inputs.
    bool isCompressTrim() const { return m_isCompressTrim; }
    void setIsCompressTrim(bool value) { m_isCompressTrim = value; }
    bool isPlaying { false };
    int64_t nextType() const { return m_nextType; }
    void setNextType(int64_t value) { m_nextType = value; }
    const std::string& currentURL() const { return m_currentURL; }
    void setCurrentURL(const std::string& value) { m_currentURL = value; }
    const std::string& sourceFileName() const { return m_sourceFileName; }
    void setSourceFileName(const std::string& value) { m_sourceFileName = value; }
    const std::shared_ptr<const tov::PhotoAsset>& videoAsset() const { return m_videoAsset; }
    void setVideoAsset(const std::shared_ptr<const tov::PhotoAsset>& value) { m_videoAsset = value; }
    std::weak_ptr<ZKTrimVideoEserViewControllerDelegate> delegate;
    void setDelegate(std::weak_ptr<ZKTrimVideoEserViewControllerDelegate> value) { delegate = std::move(value); }

    // The range in seconds; 0/0 until the timeline first reports a trim change.
    double startTime() const override { return m_startTime; }
    double stopTime() const override { return m_stopTime; }

    const std::shared_ptr<tov::View>& topView() const { return m_topView; }
    const std::shared_ptr<tov::View>& bottomView() const { return m_bottomView; }
    const std::shared_ptr<tov::View>& bottomSafeView() const { return m_bottomSafeView; }
    const std::shared_ptr<tov::Label>& playerTimeLabel() const { return m_playerTimeLabel; }
    const std::shared_ptr<tov::ImageView>& playerStateImageView() const { return m_playerStateImageView; }
    const std::shared_ptr<tov::View>& trimmerView() const { return m_trimmerView; }
    const std::shared_ptr<tov::View>& videoLayer() const { return m_videoLayer; }
    const std::shared_ptr<tov::Player>& player() const { return m_player; }
    const std::shared_ptr<tov::PlayerLayer>& playerLayer() const { return m_playerLayer; }
    const std::shared_ptr<ZKVideoTimelineTrrmmView>& videoTimelineView() const { return m_videoTimelineView; }
    const std::vector<std::shared_ptr<ZKVideoEsecItem>>& videoItems() const { return m_videoItems; }
    const std::shared_ptr<ZKCompositionEsecExporter>& exporter() const { return m_exporter; }
    std::shared_ptr<tov::ProgressHUD> convertWaitingView() const { return m_convertWaitingView.lock(); }

    // Documents/ plus the source's file name, made unique; worked out on each call.
    std::string destFilePath() const;
    // 0 ≤ start < stop ≤ duration.
    static bool isRangeSet(double start, double stop, double duration);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool needIncreaseCountForBrimvaleFullscreenAdWhenViewAppear() override { return false; }

    void tapOnVideoLayer();
    void onExportBarItemTouched();
    void onShowParseFailAlertController();

    void videoTimelineStopped() override;
    void videoTimelineMoved() override { }
    void videoTimelineTrimChanged() override;

protected:
    ZKTrimVideoEserViewController() = default;

private:
    double m_startTime { 0 };
    double m_stopTime { 0 };
    std::shared_ptr<ZKTrimVideoEserViewController> self();
    void buildViews();
    void closeScreen(std::function<void()> completion);
    void setStateIcon(bool playing);
    void showWaitingView();
    void hideWaitingView();
    void exportCompleted(const std::string& url, const std::optional<tov::Error>& error);
    void exportThroughPhotoLibrary(const tov::Error& firstError);
    void pushResultIfWritten(const std::string& path, const std::optional<tov::Error>& failure);
    void showFailedToast(const tov::Error& error);

    bool m_isCompressTrim { false };
    int64_t m_nextType { 0 };
    std::string m_currentURL;
    std::string m_sourceFileName;
    std::shared_ptr<const tov::PhotoAsset> m_videoAsset;
    std::shared_ptr<tov::View> m_topView;
    std::shared_ptr<tov::View> m_bottomView;
    std::shared_ptr<tov::View> m_bottomSafeView;
    std::shared_ptr<tov::Label> m_playerTimeLabel;
    std::shared_ptr<tov::ImageView> m_playerStateImageView;
    std::shared_ptr<tov::Player> m_player;
    std::shared_ptr<tov::PlayerLayer> m_playerLayer;
    std::shared_ptr<void> m_timeObserver;
    std::shared_ptr<tov::View> m_trimmerView;
    std::shared_ptr<tov::View> m_videoLayer;
    std::shared_ptr<ZKVideoTimelineTrrmmView> m_videoTimelineView;
    std::vector<std::shared_ptr<ZKVideoEsecItem>> m_videoItems;
    std::shared_ptr<ZKTimelineEsec> m_currentTimeline;
    std::shared_ptr<ZKCompositionEsecBuilderFactory> m_factory;
    std::shared_ptr<ZKCompositionEsecExporter> m_exporter;
    std::weak_ptr<tov::ProgressHUD> m_convertWaitingView;
};
