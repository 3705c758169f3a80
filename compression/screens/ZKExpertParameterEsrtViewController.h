#pragma once

// The compress screen's second page ("Advanced mode"): every encoder setting of the
// parameter set (container, codec, resolution, frame rate, bit rate), each chosen in
// its bottom sheet, the trim range (one video only) and a switch that mutes every
// video. After each sheet it keeps the bit-rate recommendation in step with codec,
// resolution and frame rate (HEVC installs its own rule, H.264 removes it), recomputes
// every model and asks the compress screen to refresh. Showing the page switches the
// parameter set to advanced mode. Main thread only; owned by the compress screen's
// paged container; it is the delegate of the sheets it opens.

#include "compression/engine/ZKCompressVideoEmslParameter.h"
#include "compression/screens/ZKExpertParameterEsrtViewControllerDelegate.h"
#include "compression/screens/ZKParameterEsrtPageViewController.h"
#include "compression/sheets/ZKOSBaseActionSheetEmslDelegate.h"
#include "platform/ui/Switch.h"

class ZKExpertParameterEsrtViewController : public ZKParameterEsrtPageViewController, public ZKOSBaseActionSheetEmslDelegate {
public:
    static std::shared_ptr<ZKExpertParameterEsrtViewController> create();
    std::string className() const override { return "ZKExpertParameterEsrtViewController"; }

    std::shared_ptr<ZKExpertParameterEsrtViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKExpertParameterEsrtViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The row titles, set when the view loads.
    std::string outputFormatStr;
    std::string videoCodecStr;
    std::string videoResolutionStr;
    std::string videoFrameRateStr;
    std::string videoBitRateStr;
    std::string videoTrimStr;
    std::string videoMuteStr;
    // The mute row's switch (a new one each time the row is drawn).
    std::shared_ptr<tov::Switch> videoMuteSwitch;
    // The resolution's and frame rate's choice when their sheets last opened.
    std::string previousResolutionStr;
    std::string previousFrameRateStr;

    // The row a sheet marks for the parameter: the place of its selectedOption below an
    // Original and a Customize row where the sheet has them; the Customize row for the
    // custom value (for the frame rate, whose sheet has no Original row, 0), which wins
    // over the Original row for the source's value; -1 (nothing marked) when the option
    // is none of these.
    static int64_t getSelectedIndexForParameter(const ZKCompressVideoEmslParameter& parameter);

    void onVideoMuteSwitchValueChanged(tov::Switch& sender);
    // Opens the sheet of a parameter row.
    void presentSheetForRowTitle(const std::string& title);
    void baseDoneButtonPressedAction(int64_t action, ZKOSBaseActionEmslSheet& sheet) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    double rowsHeightForVideoCount(size_t videoCount) const override;

    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;

protected:
    ZKExpertParameterEsrtViewController() = default;
    void setupParameterSectionItems() override;
    void tellDelegateToRefresh() override;

private:
    std::weak_ptr<ZKExpertParameterEsrtViewControllerDelegate> m_delegate;
};
