#pragma once

// The base of the parameter bottom sheets: a panel that springs up over a dimmed view
// of its opener, with a header (Cancel, title, OK) above a table of choices, closed by
// Cancel, a tap on the dim or a drag past half its height. The panel mechanics are
// platform/ui's BottomSheetView; this class gives it its numbers, keeps the marked
// row, sizes the table (its rows' height, capped so that 200 points stay free above
// the panel) and runs OK: the base's OK starts the exit and reports the marked row.
// Subclasses supply rows, heights and their own OK step.
// Opened inside a navigation controller presented with the custom style; it ends
// that presentation itself once its panel has slid out. Main thread only; the opener
// holds it (through the navigation controller); its delegate is weak.

#include "compression/sheets/ZKOSActionSheetSectionEmslHeader.h"
#include "compression/sheets/ZKOSActionSheetSectionHeaderEmslDelegate.h"
#include "compression/sheets/ZKOSBaseActionSheetEmslDelegate.h"
#include "platform/ui/BottomSheetView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

class ZKOSBaseActionEmslSheet : public tov::ViewController,
                                public tov::TableViewDataSource,
                                public tov::TableViewDelegate,
                                public tov::GestureRecognizerDelegate,
                                public ZKOSActionSheetSectionHeaderEmslDelegate {
public:
    static std::shared_ptr<ZKOSBaseActionEmslSheet> create();
    // The sheet uses the header as it is: whoever made it connects its delegate.
    static std::shared_ptr<ZKOSBaseActionEmslSheet> createWithHeaderView(std::shared_ptr<ZKOSActionSheetSectionEmslHeader> header);
    ~ZKOSBaseActionEmslSheet() override;
    std::string className() const override { return "ZKOSBaseActionEmslSheet"; }

    static constexpr const char* kSelectedImageName = "zkos_cell_eoes_select";
    static constexpr const char* kUnselectedImageName = "zkos_cell_eoes_unselect";

    double cellHeight { 44 };
    int64_t selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int64_t index) { m_selectedIndex = index; }
    const std::string& titleText() const { return m_titleText; }
    // Shown in the header at once (the header is made if needed).
    void setTitleText(const std::string& text);
    std::shared_ptr<ZKOSBaseActionSheetEmslDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKOSBaseActionSheetEmslDelegate> delegate) { m_delegate = std::move(delegate); }
    // Kept for the owner; the sheet never calls it.
    std::function<void(const std::shared_ptr<void>&)> action;
    void setActionWithClosure(std::function<void(const std::shared_ptr<void>&)> closure) { action = std::move(closure); }

    // Views, made on first use.
    const std::shared_ptr<tov::TableView>& collectionView();
    void setCollectionView(std::shared_ptr<tov::TableView> table) { m_collectionView = std::move(table); }
    const std::shared_ptr<ZKOSActionSheetSectionEmslHeader>& headerView();
    // The panel with the dim behind it; it holds the header and the body.
    const std::shared_ptr<tov::BottomSheetView>& sheetPanel();
    const std::shared_ptr<tov::View>& backgroundView() { return sheetPanel()->dimmingView(); }
    const std::shared_ptr<tov::View>& mainStackView() { return sheetPanel()->panelView(); }
    const std::shared_ptr<tov::View>& collectionWrapperView() { return sheetPanel()->bodyView(); }
    const std::shared_ptr<tov::PanGestureRecognizer>& downGesture() { return sheetPanel()->dragGesture(); }
    tov::Point mainStackViewTranslation() { return sheetPanel()->dragTranslation(); }
    bool isFirstLoad() const { return m_isFirstLoad; }

    // The height the table wants for all its rows (the base has none).
    virtual double collectionViewHeight() const { return 0; }
    // The tallest the table may be: the view's height less the header and 200 points,
    // never below one and a half rows.
    double maxCollectionViewHeight();
    void updateCollectionViewHeight();
    // Gives the body and the header the table's background and lays the table out.
    void updateTheme();
    void addSheetSubview(const std::shared_ptr<tov::View>& view);
    void setDismissGestureDelegate(std::weak_ptr<tov::GestureRecognizerDelegate> delegate);
    void setDismissGestureDisabled(bool disabled);
    // Starts the exit and, when it ends, the end of the presentation. Tells nobody.
    // The sheet takes no touches from then on, so nothing is chosen twice.
    void removeActionSheet();
    bool isClosing() { return sheetPanel()->isClosing(); }

    void headerCancelButtonPressed() override;
    // The base's OK: the exit, then the marked row to the delegate.
    void headerDoneButtonPressed() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator) override;

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override { return 0; }
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView&, const tov::IndexPath&) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(tov::TableView&, const tov::IndexPath&) override { return cellHeight; }
    // Marks the row and reloads.
    void tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(tov::GestureRecognizer&, tov::GestureRecognizer&) override { return true; }

protected:
    explicit ZKOSBaseActionEmslSheet(std::shared_ptr<ZKOSActionSheetSectionEmslHeader> header = nullptr);
    // Registers the row kinds; runs when the table is made, so that a parameter set
    // before the view loads can already be shown.
    virtual void registerRows(tov::TableView&) { }
    // Lays out the panel's body; the base puts the table in it. Subclasses may add a
    // row under the table.
    virtual void setupCollectionWrapperView();
    // The image of the marked-row rule for a row.
    std::shared_ptr<tov::Image> markImageForRow(int64_t row) const;
    // Tells the delegate of an accepted OK.
    void reportDone(int64_t action);

private:
    std::shared_ptr<ZKOSBaseActionEmslSheet> self() { return std::static_pointer_cast<ZKOSBaseActionEmslSheet>(shared_from_this()); }

    std::weak_ptr<ZKOSBaseActionSheetEmslDelegate> m_delegate;
    std::shared_ptr<tov::TableView> m_collectionView;
    std::shared_ptr<ZKOSActionSheetSectionEmslHeader> m_headerView;
    std::shared_ptr<tov::BottomSheetView> m_sheetPanel;
    int64_t m_selectedIndex { 0 };
    std::string m_titleText;
    bool m_isFirstLoad { true };
};
