/*
 * Shows each encoder setting as a table row and routes a tap to the sheet or screen that changes
 * it. A row is identified by its localized title: viewDidLoad fetches the titles,
 * setupParameterSectionItems puts them in order, and drawing and tapping compare against them. A
 * finished sheet comes back through baseDoneButtonPressedAction, which applies the result,
 * recomputes the models and redraws. The settings live in the factory and the mute flag on the
 * video models, so the rows are redrawn from there.
 */
#include "compression/screens/ZKExpertParameterEsrtViewController.h"

#include "compression/sheets/ZKParameterSheetsEmsl.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "platform/foundation/MainThread.h"

#include <optional>

namespace {

// The table's standard row height, which every row of the page keeps.
constexpr double kRowHeight = 44;

}

std::shared_ptr<ZKExpertParameterEsrtViewController> ZKExpertParameterEsrtViewController::create()
{
    // The constructor is protected, so make_shared cannot reach it; shared ownership is needed
    // because the page calls shared_from_this.
    return std::shared_ptr<ZKExpertParameterEsrtViewController>(new ZKExpertParameterEsrtViewController());
}

int64_t ZKExpertParameterEsrtViewController::getSelectedIndexForParameter(const ZKCompressVideoEmslParameter& parameter)
{
    return ZKParameterSheetsEmsl::getSelectedIndexForParameter(parameter);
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
    // The titles are in place before the base class connects the table, as unset titles would
    // leave the rows blank and impossible to tell apart.
    ZKParameterEsrtPageViewController::viewDidLoad();
}

void ZKExpertParameterEsrtViewController::viewWillAppear(bool animated)
{
    ZKParameterEsrtPageViewController::viewWillAppear(animated);
    // The mode is set before the refresh request, so that the delegate's recompute already works
    // in advanced mode.
    if (auto parameters = factory())
        parameters->convertMode = 1;
    tellDelegateToRefresh();
    reloadTableViewData();
}

void ZKExpertParameterEsrtViewController::setupParameterSectionItems()
{
    // Only appends: reloadTableViewData clears the list first. A row added here must also be
    // counted in rowsHeightForVideoCount.
    auto& items = mutableParameterSectionItems();
    items.push_back(outputFormatStr);
    items.push_back(videoCodecStr);
    items.push_back(videoResolutionStr);
    items.push_back(videoFrameRateStr);
    items.push_back(videoBitRateStr);
    if (showsTrimRow(videoAssetModels().size()))
        items.push_back(videoTrimStr);
    items.push_back(videoMuteStr);
}

double ZKExpertParameterEsrtViewController::rowsHeightForVideoCount(size_t videoCount) const
{
    // Format, codec, resolution, frame rate, bit rate and mute, and the trim row for
    // one video, all at the table's standard height.
    const size_t rows = 6 + (showsTrimRow(videoCount) ? 1 : 0);
    // One video gives 7 rows, 308 points between header and footer; two give 6 rows, 264 points.
    return kSectionHeaderHeight + static_cast<double>(rows) * kRowHeight + kSectionFooterHeight;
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
    // Of the parameters only formatParameter is tested; the resolution, frame rate and bit rate
    // ones are then read directly, so they have to be present whenever it is.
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
        // One switch speaks for the whole list: it shows the first video's flag, or off with no
        // videos, and a change writes the same value to each.
        videoMuteSwitch->setOn(!videoAssetModels().empty() && videoAssetModels().front()->isVideoMute, false);
        // The page holds the switch and the switch holds this action, so a strong page pointer
        // would form a cycle.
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
    // The mute row reacts through its switch, so a tap on the rest of the row does nothing.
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
    // The two previous strings are members because they must outlast this call:
    // baseDoneButtonPressedAction hands them on when the sheet finishes.
    ZKParameterSheetsEmsl::openSheetForTitle(*this, title, { outputFormatStr, videoCodecStr, videoResolutionStr, videoFrameRateStr, videoBitRateStr },
        *parameters, previousResolutionStr, previousFrameRateStr, std::static_pointer_cast<ZKExpertParameterEsrtViewController>(shared_from_this()));
}

void ZKExpertParameterEsrtViewController::baseDoneButtonPressedAction(int64_t action, ZKOSBaseActionEmslSheet& sheet)
{
    TOV_ASSERT_MAIN_THREAD("ZKExpertParameterEsrtViewController::baseDoneButtonPressedAction");
    const auto parameters = factory();
    if (!parameters || !parameters->formatParameter)
        return;
    ZKParameterSheetsEmsl::applySheetResult(*parameters, action, sheet, { previousResolutionStr, previousFrameRateStr });
    // The sheet's result has to be in the parameter set before this recompute; the rows and the
    // delegate follow, so both work from recomputed models.
    recomputeAllModels();
    reloadTableViewData();
    tellDelegateToRefresh();
}
