#pragma once

// The sheets whose Customize row takes one number (frame rate, bit rate): the row
// with its unit and its range as the placeholder, the typed text kept when typing
// ends, and the check of that text against the parameter's bounds ("Valid range").
// Main thread only.

#include "compression/sheets/ZKCustomizeEmslTableViewCellDelegate.h"
#include "compression/sheets/ZKOSCustomValueActionEmslSheet.h"

class ZKOSCustomNumberActionEmslSheet : public ZKOSCustomValueActionEmslSheet, public ZKCustomizeEmslTableViewCellDelegate {
public:
    void customizeTableViewCellTextFieldDidBeginEditing(ZKCustomizeEmslTableViewCell& cell, tov::TextField& field) override;
    void customizeTableViewCellTextFieldDidEndEditing(ZKCustomizeEmslTableViewCell& cell, tov::TextField& field) override;

protected:
    ZKOSCustomNumberActionEmslSheet() = default;

    // The unit shown after the field, and the bounds of a typed value.
    virtual std::string unit() const = 0;
    virtual int64_t minimumValue() const = 0;
    virtual int64_t maximumValue() const = 0;

    // The text last typed (or taken from the parameter's customOption).
    std::optional<std::string> m_customValue;
    // Takes the parameter's customOption as the typed text and reloads the table.
    void takeCustomValue(const ZKCompressVideoEmslParameter* parameter);

    double customizeRowHeight() const override { return 80; }
    void registerCustomizeRow(tov::TableView& table) override;
    std::shared_ptr<tov::TableViewCell> customizeCell(tov::TableView& table, const tov::IndexPath& indexPath) override;
    std::optional<std::vector<std::string>> typedTextsOnScreen() override;
    std::vector<std::string> storedTypedTexts() const override { return { m_customValue.value_or("") }; }
    std::optional<std::string> validationMessage(const std::vector<std::string>& texts) const override;
    std::string typedValue(const std::vector<std::string>& texts) const override { return texts.at(0); }
    void setCustomizeCellMark(tov::TableViewCell& cell, std::shared_ptr<tov::Image> mark) override;
    void applyStyleToCustomizeCell(tov::TableViewCell& cell, const tov::TraitCollection& previous,
        const tov::TraitCollection& current) override;
};
