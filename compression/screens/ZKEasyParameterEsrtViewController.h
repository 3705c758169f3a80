#pragma once

// The compress screen's first page ("Normal mode"): one of six output sizes, the
// quality as a share of the source bit rate and, for a single video, a trim range.
// Showing the page switches the parameter set to normal mode and asks the compress
// screen to refresh; each change asks again. Main thread only; owned by the compress
// screen's paged container.

#include "compression/screens/ZKEasyBitrateTableViewCellDelegate.h"
#include "compression/screens/ZKEasyParameterEsrtViewControllerDelegate.h"
#include "compression/screens/ZKEasyVideoSizeTableViewCellDelegate.h"
#include "compression/screens/ZKParameterEsrtPageViewController.h"

class ZKEasyParameterEsrtViewController : public ZKParameterEsrtPageViewController,
                                          public ZKEasyVideoSizeTableViewCellDelegate,
                                          public ZKEasyBitrateTableViewCellDelegate {
public:
    static std::shared_ptr<ZKEasyParameterEsrtViewController> create();
    std::string className() const override { return "ZKEasyParameterEsrtViewController"; }

    std::shared_ptr<ZKEasyParameterEsrtViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKEasyParameterEsrtViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The row titles, made on first use.
    const std::string& videoResolutionStr();
    const std::string& videoBitRateStr();
    const std::string& videoTrimStr();

    void viewWillAppear(bool animated) override;

    void easyVideoSizeTableViewCellResolutionValueChanged() override;
    void easyBitrateTableViewCellBitRateValueChanged() override;

    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;
    double rowsHeightForVideoCount(size_t videoCount) const override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;

protected:
    ZKEasyParameterEsrtViewController() = default;
    void setupParameterSectionItems() override;
    void tellDelegateToRefresh() override;
    void registerRows(tov::TableView& table) override;
    void styleDidChange(tov::UserInterfaceStyle style) override;

private:
    std::weak_ptr<ZKEasyParameterEsrtViewControllerDelegate> m_delegate;
    std::string m_videoResolutionStr;
    std::string m_videoBitRateStr;
    std::string m_videoTrimStr;
};
