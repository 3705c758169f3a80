#pragma once

// The split screen: plays the picked video above the split timeline and cuts it into
// consecutive segments, either at markers the user sets at the play-head (free mode)
// or every N seconds (auto mode). Done turns the split points into one asset model
// per segment and hands them to the split queue through the compress run tracker, so
// a run is counted once per segment (end or failure) and a second Done waits until
// the run is over. While a run lasts a "k/n" progress HUD shows; when every segment
// ended the split result screen is pushed, otherwise "Failed" shows once.
// Main thread only; the home screen creates it and pushes it.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/sheets/ZKCompressRunEmslTrackerDelegate.h"
#include "editing/engine/ZKAssetModelSplitVideoEmslUtilObserver.h"
#include "frame/screen/ZKBaseViewController.h"
#include "timeline/ZKOSTimelinePlayStatusDoesReceiver.h"

#include "platform/graphics/Geometry.h"
#include "platform/media/Asset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class PlayerLayer;
class ProgressHUD;
class SegmentedControl;
class View;
}
class ZKCompressRunEmslTracker;
class ZKOSVideoTimelineDoesView;
class ZKVideoEsecItem;

class ZKOSSplitVideoViewController : public ZKBaseViewController,
                                     public ZKOSTimelinePlayStatusDoesReceiver,
                                     public ZKAssetModelSplitVideoEmslUtilObserver,
                                     public ZKCompressRunEmslTrackerDelegate {
public:
    // A segment as [begin, begin + length) in seconds.
    struct Segment {
        double begin { 0 };
        double length { 0 };
    };
    // Markers closer than this to a neighbour are refused.
    static constexpr double kMinimumMarkerGap = 1.0;
    // Markers at or before this time are dropped at export.
    static constexpr double kEarliestMarker = 0.5;
    // A last segment shorter than this joins the one before it.
    static constexpr double kShortestLastSegment = 0.1;

    static std::shared_ptr<ZKOSSplitVideoViewController> create();
    ~ZKOSSplitVideoViewController() override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void didRemoveForGood() override;

    // Inputs.
    const std::shared_ptr<tov::Asset>& asset() const { return m_asset; }
    void setAsset(const std::shared_ptr<tov::Asset>& value) { m_asset = value; }
    const std::string& url() const { return m_url; }
    void setUrl(const std::string& value) { m_url = value; }
    const std::string& sourceFileName() const { return m_sourceFileName; }
    void setSourceFileName(const std::string& value) { m_sourceFileName = value; }
    const std::shared_ptr<ZKAssetEmslModel>& zkAssetModel() const { return m_zkAssetModel; }
    void setZkAssetModel(const std::shared_ptr<ZKAssetEmslModel>& value) { m_zkAssetModel = value; }

    // The segments of free mode: markers after kEarliestMarker and before the end,
    // cut at in time order; a last piece shorter than kShortestLastSegment is merged.
    // Empty when the duration is not positive.
    static std::vector<Segment> freeModeSegments(std::vector<double> markers, double duration);
    // Every N seconds; the rest is the last segment (merged when too short). Empty for
    // N ≤ 0 or a duration that is not positive.
    static std::vector<Segment> autoModeSegments(double duration, int64_t seconds);
    // The typed segment length: decimal digits only, 0 < value < duration.
    static std::optional<int64_t> parseAutoSeconds(const std::string& text, double duration);
    // "Spliting, please waiting 2/5".
    static std::string waitingLabelText(int64_t started, int64_t total);

    // Views.
    const std::shared_ptr<ZKOSVideoTimelineDoesView>& videoTimelineView() const { return m_videoTimelineView; }
    const std::shared_ptr<tov::View>& playerView() const { return m_playerView; }
    const std::shared_ptr<tov::Button>& playButton() const { return m_playButton; }
    const std::shared_ptr<tov::Button>& splitButton() const { return m_splitButton; }
    const std::shared_ptr<tov::View>& splitModeView();
    const std::shared_ptr<tov::Label>& splitModeLabel();
    const std::shared_ptr<tov::SegmentedControl>& splitModeSegmentedControl();
    const std::shared_ptr<tov::View>& autoView();
    const std::shared_ptr<tov::View>& autoContentView();
    const std::shared_ptr<tov::Label>& autoTitleLabel();
    const std::shared_ptr<tov::Label>& autoDetailLabel();
    const std::shared_ptr<tov::ImageView>& autoArrowImageView();
    std::shared_ptr<tov::ProgressHUD> importWaitingView() const { return m_importWaitingView.lock(); }

    // State.
    bool playButtonStatus() const { return m_playButtonStatus; }
    long deleteSplitViewTag() const { return m_deleteSplitViewTag; }
    long deleteTempTag() const { return m_deleteTempTag; }
    int64_t needSplitVideosCount() const { return m_needSplitVideosCount; }
    const std::vector<std::shared_ptr<ZKVideoEsecItem>>& videoItems() const { return m_videoItems; }
    bool isSplitting() const;
    // Recorded split times of the markers, in order of addition.
    std::vector<double> splitPoints() const;

    // Actions.
    void playButtonAction();
    void splitButtonAction();
    void doneAction();
    void splitModeSegmentedControlActionWithSender(int64_t index);
    void autoContentViewTappedWithSender();
    void onAutoSplitVideoWithSeconds(int64_t seconds);
    void setPlayButtonImage();
    void showImportWaitingView();
    void dismissImportWaitingView();
    double getTopHeight() const;

    // Timeline reports.
    void videoTimelineStopped() override;
    void videoTimelineMoved() override { }
    void videoTimelineTrimChanged() override { }
    void buttonTitleChagneWithCanDeleteDestViewTag(bool canDelete, long destViewTag) override;

    // Split exporter reports, relayed to the run tracker.
    void assetModelSplitDidStart(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&) override;
    void assetModelSplitWithProgress(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&, float progress) override;
    void assetModelSplitDidEnd(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&, const std::shared_ptr<ZKAssetEmslModel>& model) override;
    void assetModelSplitDidEndFailed(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&) override;

    // The run.
    void compressRunDidStartItem(int64_t started, int64_t total) override;
    void compressRunProgress(float fraction) override;
    void compressRunDidEnd(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& successes, bool cancelled) override;

protected:
    ZKOSSplitVideoViewController() = default;

private:
    std::shared_ptr<ZKOSSplitVideoViewController> self();
    void setSplitButtonDeleteState(bool deleteState);
    void showTextHUD(const std::string& text);
    // Queues one model per segment; false (nothing queued) while a run lasts.
    bool startRun(const std::vector<Segment>& segments);
    double autoModeDuration() const;

    std::shared_ptr<ZKOSVideoTimelineDoesView> m_videoTimelineView;
    std::shared_ptr<tov::View> m_playerView;
    std::shared_ptr<tov::PlayerLayer> m_playerLayer;
    std::shared_ptr<tov::Button> m_playButton;
    std::shared_ptr<tov::Button> m_splitButton;
    long m_deleteSplitViewTag { 0 };
    long m_deleteTempTag { -1 };
    std::shared_ptr<tov::Asset> m_asset;
    std::string m_url;
    std::string m_sourceFileName;
    std::vector<std::shared_ptr<ZKVideoEsecItem>> m_videoItems;
    int64_t m_needSplitVideosCount { 0 };
    std::weak_ptr<tov::ProgressHUD> m_importWaitingView;
    std::shared_ptr<ZKAssetEmslModel> m_zkAssetModel;
    std::shared_ptr<ZKCompressRunEmslTracker> m_runTracker;
    tov::Rect m_previousVideoTimelineViewFrame;
    std::shared_ptr<tov::View> m_splitModeView;
    std::shared_ptr<tov::Label> m_splitModeLabel;
    std::shared_ptr<tov::SegmentedControl> m_splitModeSegmentedControl;
    std::shared_ptr<tov::View> m_autoView;
    std::shared_ptr<tov::View> m_autoContentView;
    std::shared_ptr<tov::Label> m_autoTitleLabel;
    std::shared_ptr<tov::Label> m_autoDetailLabel;
    std::shared_ptr<tov::ImageView> m_autoArrowImageView;
    bool m_playButtonStatus { false };
    bool m_tornDown { false };
};
