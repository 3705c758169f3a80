#pragma once

// The "More Settings" sheet: a bottom panel over a dimmed view of what opened it. A
// header (the grey caption "More Settings" and a close symbol) sits above an empty
// list, one centred paragraph saying that the companion app Quennick offers the
// encoder settings this app leaves out, and a strip with "Cancel" and "OK". "OK" shows
// Quennick's page of the in-app store over the sheet, which stays open beneath it;
// Cancel, the close symbol, a tap on the dim and a drag down past half the panel close
// it. The panel's spring, drag and dim are the toolkit's BottomSheetView, given this
// sheet's numbers; the message and the strip are pinned by anchors.
// Made with create() and presented with the custom style; nothing is passed in and
// nothing comes back. Main thread only; its presenter holds it.

#include "platform/services/StoreProductViewController.h"
#include "platform/services/StoreProductViewControllerDelegate.h"
#include "platform/ui/BottomSheetView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/ViewController.h"
#include "settings/shared/ZKOSEncodingTypeEmslViewControllerHeader.h"
#include "settings/shared/ZKOSEncodingTypeViewControllerEmslHeaderDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ZKOSEncodingTypeInfoEmslViewController : public tov::ViewController,
                                               public tov::TableViewDataSource,
                                               public ZKOSEncodingTypeViewControllerEmslHeaderDelegate,
                                               public tov::StoreProductViewControllerDelegate {
public:
    static std::shared_ptr<ZKOSEncodingTypeInfoEmslViewController> create();
    std::string className() const override { return "ZKOSEncodingTypeInfoEmslViewController"; }

    // The sheet's numbers, in points. The list may grow to max(1.5 rows, view height
    // less the header and 200 points).
    double cellHeight { 80 };
    double cellSliderHeight { 160 };
    int64_t rowsCount { 3 };
    double bottomViewHeight { 60 };
    double titleLabelHeight { 150 };
    // Hides "OK" and widens "Cancel"; read when the view loads.
    bool hiddenRightButton { false };
    int64_t selectedIndex { 0 };
    // Kept for the owner; the sheet never calls it.
    std::function<void(const std::shared_ptr<void>&)> action;
    void setActionWithClosure(std::function<void(const std::shared_ptr<void>&)> closure) { action = std::move(closure); }
    const std::string& titleText() const { return m_titleText; }
    // Shown as the header's centre title at once.
    void setTitleText(const std::string& text);

    // Views, made on first use.
    const std::shared_ptr<tov::BottomSheetView>& sheetPanel();
    const std::shared_ptr<tov::View>& backgroundView() { return sheetPanel()->dimmingView(); }
    const std::shared_ptr<tov::View>& mainStackView() { return sheetPanel()->panelView(); }
    const std::shared_ptr<tov::View>& collectionWrapperView() { return sheetPanel()->bodyView(); }
    const std::shared_ptr<tov::PanGestureRecognizer>& downGesture() { return sheetPanel()->dragGesture(); }
    tov::Point mainStackViewTranslation() { return sheetPanel()->dragTranslation(); }
    const std::shared_ptr<ZKOSEncodingTypeEmslViewControllerHeader>& headerView();
    const std::shared_ptr<tov::TableView>& tableView();
    const std::shared_ptr<tov::Label>& titleLabel();
    const std::shared_ptr<tov::View>& bottomView();
    const std::shared_ptr<tov::Button>& leftButton();
    const std::shared_ptr<tov::Button>& rightButton();

    void leftButtonDidPress();
    // Presents the store screen over the sheet and asks it for the companion app.
    void rightButtonDidPress();
    // Slides the panel out, then ends the presentation (once).
    void removeActionSheet();
    bool isClosing() { return sheetPanel()->isClosing(); }
    // The list's height limit: max(1.5 × cellHeight, view height − header − 200).
    double maxTableViewHeight();
    // The list takes its content's height (none here) within the limit.
    void updateTableHeightConstraints();
    // Gives the body and the header the list's background and lays the list out.
    void updateTheme();

    void headerCancelButtonDidPress() override { removeActionSheet(); }
    void headerDoneButtonDidPress() override { removeActionSheet(); }
    void productViewControllerDidFinish(tov::StoreProductViewController& controller) override;

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override { return 0; }
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView&, const tov::IndexPath&) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator) override;

protected:
    ZKOSEncodingTypeInfoEmslViewController() = default;

private:
    std::shared_ptr<ZKOSEncodingTypeInfoEmslViewController> self()
    {
        return std::static_pointer_cast<ZKOSEncodingTypeInfoEmslViewController>(shared_from_this());
    }
    // The message above the button strip, as the panel's fixed row under the list.
    void buildMessageArea();

    std::shared_ptr<tov::BottomSheetView> m_sheetPanel;
    std::shared_ptr<ZKOSEncodingTypeEmslViewControllerHeader> m_headerView;
    std::shared_ptr<tov::TableView> m_tableView;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::View> m_bottomView;
    std::shared_ptr<tov::Button> m_leftButton;
    std::shared_ptr<tov::Button> m_rightButton;
    std::string m_titleText;
    bool m_shown { false };
};
