#include "compression/screens/ZKExpertParameterEsrtViewController.h"

#include "compression/engine/ZKCompressVideoBitRateEmslParameter.h"
#include "compression/engine/ZKCompressVideoFrameRateEmslParameter.h"
#include "compression/screens/ZKOSOutputFormatActionEmslSheet.h"
#include "compression/screens/ZKOSVideoBitRateActionEmslSheet.h"
#include "compression/screens/ZKOSVideoCodecSheetViewController.h"
#include "compression/screens/ZKOSVideoFrameRateActionEmslSheet.h"
#include "compression/screens/ZKOSVideoResolutionActionEmslSheet.h"
#include "frame/ZKLocalizeEoesUtil.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationFeedbackGenerator.h"

#include <algorithm>

namespace {

// Codec codes of the parameter set.
constexpr int64_t kCodecH264 = 0;
constexpr int64_t kCodecHEVC = 1;

}

std::shared_ptr<ZKExpertParameterEsrtViewController> ZKExpertParameterEsrtViewController::create()
{
    return std::shared_ptr<ZKExpertParameterEsrtViewController>(new ZKExpertParameterEsrtViewController());
}

int64_t ZKExpertParameterEsrtViewController::getSelectedIndexForParameter(const ZKCompressVideoEmslParameter& parameter)
{
    const bool isFrameRate = dynamic_cast<const ZKCompressVideoFrameRateEmslParameter*>(&parameter) != nullptr;
    // An empty custom value is no custom choice at all.
    const bool isCustom = !parameter.customOption.empty() && parameter.selectedOption == parameter.customOption;
    if (isCustom)
        return isFrameRate ? 0 : 1;
    if (!isFrameRate && parameter.selectedOption == parameter.originalOption)
        return 0;
    const auto& options = parameter.supportOptions;
    const auto found = std::find(options.begin(), options.end(), parameter.selectedOption);
    if (found == options.end())
        return -1;
    return static_cast<int64_t>(found - options.begin()) + int64_t(parameter.isContainOriginalValue) + int64_t(parameter.isContainCustom);
}

void ZKExpertParameterEsrtViewController::viewDidLoad()
{
    outputFormatStr = appText("Output Format");
    videoCodecStr = appText("Codecs");
    videoResolutionStr = appText("Video Resolution");
    videoFrameRateStr = ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Frame Rate", "Frame Rate");
    videoBitRateStr = appText("Bit rate");
    videoTrimStr = appText("Trim video");
    videoMuteStr = appText("Video Mute");
    ZKParameterEsrtPageViewController::viewDidLoad();
}

void ZKExpertParameterEsrtViewController::viewWillAppear(bool animated)
{
    ZKParameterEsrtPageViewController::viewWillAppear(animated);
    if (auto parameters = factory())
        parameters->convertMode = 1;
    tellDelegateToRefresh();
    reloadTableViewData();
}

void ZKExpertParameterEsrtViewController::setupParameterSectionItems()
{
    auto& items = mutableParameterSectionItems();
    items.push_back(outputFormatStr);
    items.push_back(videoCodecStr);
    items.push_back(videoResolutionStr);
    items.push_back(videoFrameRateStr);
    items.push_back(videoBitRateStr);
    if (videoAssetModels().size() == 1)
        items.push_back(videoTrimStr);
    items.push_back(videoMuteStr);
}

void ZKExpertParameterEsrtViewController::tellDelegateToRefresh()
{
    if (auto receiver = m_delegate.lock())
        receiver->expertParameterViewControllerNeedRefreshPreviewTableView();
}

std::shared_ptr<tov::TableViewCell> ZKExpertParameterEsrtViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    const auto& items = parameterSectionItems();
    const std::string title = indexPath.row < static_cast<int64_t>(items.size()) ? items[static_cast<size_t>(indexPath.row)] : std::string();
    const auto parameters = factory();
    std::string detail;
    if (parameters && parameters->formatParameter) {
        if (title == outputFormatStr)
            detail = parameters->formatParameter->selectedOption;
        else if (title == videoCodecStr)
            detail = parameters->videoCodecTypeToString();
        else if (title == videoResolutionStr)
            detail = parameters->resolutionParameter->selectedOption;
        else if (title == videoFrameRateStr)
            detail = parameters->frameRateParameter->selectedOption + " fps";
        else if (title == videoBitRateStr)
            detail = parameters->bitRateParameter->selectedOption + " kbps";
    }
    if (title == videoTrimStr)
        detail = trimRowDetailText();
    auto cell = valueRow(table, title, detail);
    if (title == videoMuteStr) {
        videoMuteSwitch = tov::Switch::create();
        videoMuteSwitch->setOn(!videoAssetModels().empty() && videoAssetModels().front()->isVideoMute, false);
        std::weak_ptr<ZKExpertParameterEsrtViewController> weak = std::static_pointer_cast<ZKExpertParameterEsrtViewController>(shared_from_this());
        videoMuteSwitch->addAction(
            [weak](tov::Control& sender) {
                if (auto page = weak.lock())
                    page->onVideoMuteSwitchValueChanged(static_cast<tov::Switch&>(sender));
            },
            tov::ControlEventValueChanged);
        cell->setAccessoryType(tov::TableViewCellAccessoryType::None);
        cell->setAccessoryView(videoMuteSwitch);
    }
    return cell;
}

void ZKExpertParameterEsrtViewController::onVideoMuteSwitchValueChanged(tov::Switch& sender)
{
    TOV_ASSERT_MAIN_THREAD("ZKExpertParameterEsrtViewController::onVideoMuteSwitchValueChanged");
    for (const auto& model : videoAssetModels())
        model->isVideoMute = sender.isOn();
}

void ZKExpertParameterEsrtViewController::tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const auto& items = parameterSectionItems();
    if (indexPath.row >= static_cast<int64_t>(items.size()))
        return;
    const std::string title = items[static_cast<size_t>(indexPath.row)];
    if (title == videoMuteStr)
        return;
    if (title == videoTrimStr) {
        onShowTrimVideoViewController();
        return;
    }
    presentSheetForRowTitle(title);
}

void ZKExpertParameterEsrtViewController::presentSheetForRowTitle(const std::string& title)
{
    const auto parameters = factory();
    if (!parameters || !parameters->formatParameter)
        return;
    auto haptic = tov::NotificationFeedbackGenerator::create();
    haptic->prepare();
    haptic->notificationOccurred(tov::NotificationFeedbackType::Success);

    std::shared_ptr<ZKOSBaseActionEmslSheet> sheet;
    if (title == outputFormatStr) {
        auto format = ZKOSOutputFormatActionEmslSheet::create();
        format->setSelectedIndex(getSelectedIndexForParameter(*parameters->formatParameter));
        format->setFormatParameter(parameters->formatParameter);
        sheet = format;
    } else if (title == videoCodecStr) {
        auto codec = ZKOSVideoCodecSheetViewController::create();
        codec->setSelectedIndex(parameters->videoCodecType);
        sheet = codec;
    } else if (title == videoResolutionStr) {
        auto resolution = ZKOSVideoResolutionActionEmslSheet::create();
        resolution->setSelectedIndex(getSelectedIndexForParameter(*parameters->resolutionParameter));
        resolution->setResolutionParameter(parameters->resolutionParameter);
        previousResolutionStr = parameters->resolutionParameter->selectedOption;
        sheet = resolution;
    } else if (title == videoFrameRateStr) {
        auto frameRate = ZKOSVideoFrameRateActionEmslSheet::create();
        frameRate->setSelectedIndex(getSelectedIndexForParameter(*parameters->frameRateParameter));
        frameRate->setFrameRateParameter(parameters->frameRateParameter);
        frameRate->setExpertMode(true);
        previousFrameRateStr = parameters->frameRateParameter->selectedOption;
        sheet = frameRate;
    } else if (title == videoBitRateStr) {
        auto bitRate = ZKOSVideoBitRateActionEmslSheet::create();
        bitRate->setSelectedIndex(getSelectedIndexForParameter(*parameters->bitRateParameter));
        bitRate->setBitRateParameter(parameters->bitRateParameter);
        sheet = bitRate;
    }
    if (!sheet)
        return;
    sheet->setTitleText(title);
    sheet->setDelegate(std::static_pointer_cast<ZKExpertParameterEsrtViewController>(shared_from_this()));
    auto navigation = tov::NavigationController::create(sheet);
    navigation->modalPresentationStyle = tov::ModalPresentationStyle::Custom;
    presentViewController(navigation, true);
}

void ZKExpertParameterEsrtViewController::reloadBitRateRecommendation()
{
    const auto parameters = factory();
    auto& bitRate = *parameters->bitRateParameter;
    bitRate.recommendedValue.reset();
    bitRate.loadCommonRecommandValuesWithVideoResolutionFrameRate(bitRate.originalOption, parameters->resolutionParameter->selectedOption,
        parameters->frameRateParameter->selectedOption);
}

void ZKExpertParameterEsrtViewController::baseDoneButtonPressedAction(int64_t action, ZKOSBaseActionEmslSheet& sheet)
{
    TOV_ASSERT_MAIN_THREAD("ZKExpertParameterEsrtViewController::baseDoneButtonPressedAction");
    const auto parameters = factory();
    if (!parameters || !parameters->formatParameter)
        return;
    if (dynamic_cast<ZKOSVideoCodecSheetViewController*>(&sheet)) {
        if (action != parameters->videoCodecType && (action == kCodecH264 || action == kCodecHEVC)) {
            parameters->videoCodecType = action;
            // HEVC brings its own recommendation; H.264 goes back to the built-in table.
            if (action == kCodecHEVC)
                parameters->bitRateParameter->customRecommendedBitrate = &ZKCompressVideoBitRateEmslParameter::hevcRecommendedBitrate;
            else
                parameters->bitRateParameter->customRecommendedBitrate = nullptr;
            reloadBitRateRecommendation();
        }
    } else if (dynamic_cast<ZKOSVideoResolutionActionEmslSheet*>(&sheet)) {
        if (parameters->resolutionParameter->selectedOption != previousResolutionStr)
            reloadBitRateRecommendation();
    } else if (dynamic_cast<ZKOSVideoFrameRateActionEmslSheet*>(&sheet)) {
        if (parameters->frameRateParameter->selectedOption != previousFrameRateStr)
            reloadBitRateRecommendation();
    }
    recomputeAllModels();
    reloadTableViewData();
    tellDelegateToRefresh();
}
