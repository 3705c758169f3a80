#pragma once

// The resolution sheet: the source's size (Original; "Recommend" when it is the
// recommendation), a Customize row with a typed width and height (each 2~4096, the
// width checked first; odd sizes are written as typed), then the preset sizes. Under
// the table, "Adjust Video Aspect Ratio" opens the More Settings sheet over it.
// OK writes the choice ("W*H") into the parameter's selectedOption, and a typed size
// also into customOption (any other choice empties it), then reports -1. In landscape
// the sheet rises by half the keyboard's height; on a tablet in landscape typing
// lifts it 70 points. Main thread only; shares the parameter with its opener.

#include "compression/engine/ZKCompressVideoResolutionEmslParameter.h"
#include "compression/sheets/ZKCustomizeResolutionEmslTableViewCellDelegate.h"
#include "compression/sheets/ZKOSCustomValueActionEmslSheet.h"
#include "platform/ui/Button.h"

class ZKOSVideoResolutionActionEmslSheet : public ZKOSCustomValueActionEmslSheet,
                                           public ZKCustomizeResolutionEmslTableViewCellDelegate {
public:
    static std::shared_ptr<ZKOSVideoResolutionActionEmslSheet> create();
    std::string className() const override { return "ZKOSVideoResolutionActionEmslSheet"; }

    const std::optional<std::string>& customWidthVal() const { return m_customWidthVal; }
    void setCustomWidthVal(std::optional<std::string> value) { m_customWidthVal = std::move(value); }
    const std::optional<std::string>& customHeightVal() const { return m_customHeightVal; }
    void setCustomHeightVal(std::optional<std::string> value) { m_customHeightVal = std::move(value); }
    const std::shared_ptr<ZKCompressVideoResolutionEmslParameter>& resolutionParameter() const { return m_resolutionParameter; }
    // Takes the width and height from the parameter's customOption when it splits at
    // "*" into two pieces or more (the first and the last), then reloads the table.
    void setResolutionParameter(std::shared_ptr<ZKCompressVideoResolutionEmslParameter> parameter);
    const std::shared_ptr<tov::Button>& adjustAspectRatioButton();
    // Presents the More Settings sheet over this one; changes nothing here.
    void onAdjustAspectRatioButtonTouched();

    void customizeResolutionTableViewCellTextFieldDidBeginEditing(ZKCustomizeResolutionEmslTableViewCell&, tov::TextField&) override;
    void customizeResolutionTableViewCellWidthTextFieldDidEndEditing(ZKCustomizeResolutionEmslTableViewCell&, tov::TextField& field) override;
    void customizeResolutionTableViewCellHeightTextFieldDidEndEditing(ZKCustomizeResolutionEmslTableViewCell&, tov::TextField& field) override;

protected:
    ZKOSVideoResolutionActionEmslSheet() = default;

    void setupCollectionWrapperView() override;
    ZKCompressVideoEmslParameter* editedParameter() const override { return m_resolutionParameter.get(); }
    double customizeRowHeight() const override;
    void registerCustomizeRow(tov::TableView& table) override;
    std::shared_ptr<tov::TableViewCell> customizeCell(tov::TableView& table, const tov::IndexPath& indexPath) override;
    std::string originalRowTitle() const override { return appText("Original Resolution"); }
    bool originalRowShowsRecommendation() const override { return true; }
    std::optional<std::vector<std::string>> typedTextsOnScreen() override;
    std::vector<std::string> storedTypedTexts() const override;
    std::optional<std::string> validationMessage(const std::vector<std::string>& texts) const override;
    std::string typedValue(const std::vector<std::string>& texts) const override;
    void setCustomizeCellMark(tov::TableViewCell& cell, std::shared_ptr<tov::Image> mark) override;
    void applyStyleToCustomizeCell(tov::TableViewCell& cell, const tov::TraitCollection& previous,
        const tov::TraitCollection& current) override;
    double tabletTypingLift() const override { return 70; }
    bool tabletTypingLiftNeedsLandscape() const override { return true; }
    double keyboardLiftFraction() const override { return 0.5; }
    bool keyboardLiftNeedsLandscape() const override { return true; }

private:
    std::shared_ptr<ZKCompressVideoResolutionEmslParameter> m_resolutionParameter;
    std::optional<std::string> m_customWidthVal;
    std::optional<std::string> m_customHeightVal;
    std::shared_ptr<tov::Button> m_adjustAspectRatioButton;
};
