#pragma once

// The speed screen: plays the picked video in its top half and lists below it the
// speed row (0.1x to 10x) and the output settings the compression screens' sheets
// choose (container, codec, resolution, frame rate, bit rate, sound). The preview item
// re-times the first seconds into the temporary folder and shows them in the file
// library's preview, deleting the file when it closes; the export item re-times the
// whole video into Documents and pushes the edit result screen. A failed export leaves
// no file and shows "Failed"; a cancel is silent and leaves no file either.
// Main thread only; the home screen presents it inside a navigation controller. It
// shows no banner.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "compression/sheets/ZKOSBaseActionSheetEmslDelegate.h"
#include "frame/screen/ZKBaseViewController.h"

#include "platform/media/OutputSettings.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tov {
class ProgressHUD;
class Switch;
class TableView;
class VideoPlayerController;
class VideoPlayerStandardControlView;
class View;
}
class ZKVideoSpeedExportSession;

class ZKSpeedVideoViewController : public ZKBaseViewController,
                                   public tov::TableViewDataSource,
                                   public tov::TableViewDelegate,
                                   public ZKOSBaseActionSheetEmslDelegate {
public:
    static constexpr const char* kValueCellIdentifier = "CellIdentifier";
    // Seconds of the source a preview plays at 1x.
    static constexpr float kPreviewSeconds = 5;

    static std::shared_ptr<ZKSpeedVideoViewController> create();
    ~ZKSpeedVideoViewController() override;

    // Inputs.
    const std::string& videoURL() const { return m_videoURL; }
    void setVideoURL(const std::string& value) { m_videoURL = value; }
    const std::shared_ptr<ZKAssetEmslModel>& assetModel() const { return m_assetModel; }
    void setAssetModel(const std::shared_ptr<ZKAssetEmslModel>& value) { m_assetModel = value; }

    const std::shared_ptr<tov::VideoPlayerController>& player() const { return m_player; }
    const std::shared_ptr<tov::View>& containerView();
    const std::shared_ptr<tov::VideoPlayerStandardControlView>& controlView();
    const std::shared_ptr<ZKCompressVideoEmslFactory>& factory() const { return m_factory; }
    const std::shared_ptr<tov::TableView>& tableView() const { return m_tableView; }
    const std::vector<std::string>& parameterSectionItems() const { return m_parameterSectionItems; }
    const std::shared_ptr<tov::Switch>& videoMuteSwitch() const { return m_videoMuteSwitch; }
    const std::shared_ptr<ZKVideoSpeedExportSession>& assetExportSession() const { return m_assetExportSession; }
    std::shared_ptr<tov::ProgressHUD> convertWaitingView() const { return m_convertWaitingView.lock(); }

    std::string videoSpeedStr;
    std::string outputFormatStr;
    std::string videoCodecStr;
    std::string videoResolutionStr;
    std::string videoFrameRateStr;
    std::string videoBitRateStr;
    std::string videoMuteStr;
    std::string previousResolutionStr;
    std::string previousFrameRateStr;

    // The sheets' marked row for a parameter (the advanced compress page's rule).
    static int64_t getSelectedIndexForParameter(const ZKCompressVideoEmslParameter& parameter);
    // The container for an extension, in any case; MPEG-4 for anything unknown.
    static std::string fileTypeFromFileExtension(const std::string& extension);
    // "isBT2020PQorHLG" ("true"/"false") and, when tagged, "colorPrimaries",
    // "transferFunction" and "ycbcrMatrix" of the file's first video track.
    static std::map<std::string, std::string> fetchColorMetadataInfoWithFilePath(const std::string& path);
    // The output file's name: the original name's last component with outputFormat as
    // its extension; "Video" for a missing, "", "." or ".." name.
    static std::string outputFileName(const std::shared_ptr<const tov::PhotoAsset>& asset, const std::string& outputFormat);
    // The encoder settings for the model: its codec, size and bit rate, BT.709 tags,
    // or Main10 with the source's tags for an HDR source written as HEVC.
    static tov::VideoOutputSettings videoOutputSettingsForModel(const ZKAssetEmslModel& model, const std::map<std::string, std::string>& colors);
    static tov::AudioOutputSettings audioOutputSettings();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool needLoadAndShowBrimvaleBannerView() override { return false; }
    bool needIncreaseCountForBrimvaleFullscreenAdWhenViewAppear() override { return false; }

    void onCacelBarItemTouched();
    void onPreviewBarItemTouched();
    void onStartWorkBarItemTouched();
    void onStartConvert(bool isPreview);
    void cancelConvertWork();
    void onVideoMuteSwitchValueChanged(tov::Switch& sender);
    void setupConstraint();
    void reloadTableViewData();
    void setupParameterSectionItems();
    void onCompletePreviewConvertTaskIsPreview(const std::string& path, bool isPreview);
    void showConvertWaitingView();
    void dismissConvertWaitingView();

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;

    void baseDoneButtonPressedAction(int64_t action, ZKOSBaseActionEmslSheet& sheet) override;

protected:
    ZKSpeedVideoViewController() = default;

private:
    std::shared_ptr<ZKSpeedVideoViewController> self();
    std::string titleAt(const tov::IndexPath& indexPath) const;
    void recomputeModel();
    void viewDidLayoutSubviews() override;

    std::string m_videoURL;
    std::shared_ptr<ZKAssetEmslModel> m_assetModel;
    std::shared_ptr<tov::VideoPlayerController> m_player;
    std::shared_ptr<tov::View> m_containerView;
    std::shared_ptr<tov::VideoPlayerStandardControlView> m_controlView;
    std::shared_ptr<ZKCompressVideoEmslFactory> m_factory;
    std::shared_ptr<tov::TableView> m_tableView;
    std::vector<std::string> m_parameterSectionItems;
    std::shared_ptr<tov::Switch> m_videoMuteSwitch;
    std::shared_ptr<ZKVideoSpeedExportSession> m_assetExportSession;
    std::weak_ptr<tov::ProgressHUD> m_convertWaitingView;
};
