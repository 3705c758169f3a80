#pragma once

// What the frame-rate, bit-rate and resolution sheets share: the rows (an Original
// row when the parameter offers one, a Customize row for a typed value, then the
// options), their heights, the marked-row images, marking the Customize row when
// typing starts without rebuilding it (so the keyboard stays), lifting the sheet
// out of the keyboard's way, checking a typed value in order with each failure shown
// for 1.5 s in a text HUD, and writing the choice into the parameter on OK before
// reporting -1. The sheets supply only data: their parameter, the texts of the rows,
// the typed texts, the checks and the lift amounts.
// A typed value is read from the Customize row when it is on screen, else from the
// text kept when typing last ended, and checked and written the same way either way.
// Main thread only; shares the parameter with its opener's parameter set.

#include "compression/engine/ZKCompressVideoEmslParameter.h"
#include "compression/sheets/ZKOSBaseActionEmslSheet.h"
#include "compression/sheets/ZKOriginalEmslTableViewCell.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace tov {
class ProgressHUD;
}

class ZKOSCustomValueActionEmslSheet : public ZKOSBaseActionEmslSheet {
public:
    ~ZKOSCustomValueActionEmslSheet() override;

    // The number of rows before the options, and the rows' places (nothing when the
    // parameter has no such row).
    std::optional<int64_t> originalRow() const;
    std::optional<int64_t> customizeRow() const;
    // The option a row shows, or nothing.
    std::optional<size_t> optionIndexForRow(int64_t row) const;

    // The message of a failed check of one typed number: "Invalid input" for an empty
    // or non-digit text, else the range message when it does not read as a whole
    // number within the bounds; nothing when it passes.
    static std::optional<std::string> checkTypedNumber(const std::string& text, int64_t minimum, int64_t maximum,
        const std::string& rangeLabel);
    // "Invalid input", localised.
    static std::string invalidInputMessage();

    // The HUD of the last refused OK, while it shows.
    std::shared_ptr<tov::View> messageHUD() const;

    double collectionViewHeight() const override;
    void headerDoneButtonPressed() override;
    void viewDidLoad() override;
    void traitCollectionDidChange(const tov::TraitCollection& previous) override;
    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;
    std::optional<tov::IndexPath> tableViewWillSelectRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;

protected:
    ZKOSCustomValueActionEmslSheet() = default;

    void registerRows(tov::TableView& table) override;

    // The data a sheet supplies.
    virtual ZKCompressVideoEmslParameter* editedParameter() const = 0;
    virtual double customizeRowHeight() const = 0;
    virtual void registerCustomizeRow(tov::TableView& table) = 0;
    virtual std::shared_ptr<tov::TableViewCell> customizeCell(tov::TableView& table, const tov::IndexPath& indexPath) = 0;
    // The Original row's value text and title.
    virtual std::string originalValueTitle() const { return editedParameter()->originalOption; }
    virtual std::string originalRowTitle() const = 0;
    // Whether the Original row shows "Recommend" when the original is recommended.
    virtual bool originalRowShowsRecommendation() const { return false; }
    virtual std::string optionTitle(const std::string& option) const { return option; }
    // The typed texts of the Customize row on screen, or nothing when it is not shown.
    virtual std::optional<std::vector<std::string>> typedTextsOnScreen() = 0;
    // The texts kept when typing last ended (empty texts for none).
    virtual std::vector<std::string> storedTypedTexts() const = 0;
    // The first failed check's message, or nothing.
    virtual std::optional<std::string> validationMessage(const std::vector<std::string>& texts) const = 0;
    // The value written for accepted texts, exactly as typed.
    virtual std::string typedValue(const std::vector<std::string>& texts) const = 0;
    // How far the sheet rises on a tablet while typing, and whether only in landscape.
    virtual double tabletTypingLift() const = 0;
    virtual bool tabletTypingLiftNeedsLandscape() const = 0;
    // The part of the keyboard's height the sheet rises by, and whether only in landscape.
    virtual double keyboardLiftFraction() const = 0;
    virtual bool keyboardLiftNeedsLandscape() const = 0;
    virtual void setCustomizeCellMark(tov::TableViewCell& cell, std::shared_ptr<tov::Image> mark) = 0;
    // Lets the Customize row follow a change of style (and a row made since).
    virtual void applyStyleToCustomizeCell(tov::TableViewCell& cell, const tov::TraitCollection& previous,
        const tov::TraitCollection& current)
        = 0;

    // The Customize row's shared steps, called from the row's delegate calls.
    void customizeEditingDidBegin();
    void customizeEditingDidEnd();
    std::string placeholder(int64_t minimum, int64_t maximum) const;
    static std::string appText(const std::string& english);

    void keyboardShow(const tov::Value::Dictionary& userInfo);
    void keyboardHide();

private:
    bool isLandscape();
    bool isTablet();
    void liftSheet(double amount);
    void showMessage(const std::string& message);
    void placeMessage(tov::ProgressHUD& hud);
    std::shared_ptr<tov::TableViewCell> originalCell(tov::TableView& table, const tov::IndexPath& indexPath);

    std::weak_ptr<tov::View> m_messageHUD;
};
