#pragma once

// The output-format sheet: one row per container the parameter offers ("mp4", "mov",
// "m4v"), the marked one being the choice. OK writes the marked option into the
// parameter's selectedOption (nothing when the mark names no option) and reports -1.
// Main thread only; shares the parameter with its opener's parameter set.

#include "compression/engine/ZKCompressVideoOutputFormatParameter.h"
#include "compression/sheets/ZKOSBaseActionEmslSheet.h"

class ZKOSOutputFormatActionEmslSheet : public ZKOSBaseActionEmslSheet {
public:
    static std::shared_ptr<ZKOSOutputFormatActionEmslSheet> create();
    std::string className() const override { return "ZKOSOutputFormatActionEmslSheet"; }

    const std::shared_ptr<ZKCompressVideoOutputFormatParameter>& formatParameter() const { return m_formatParameter; }
    // Reloads the table.
    void setFormatParameter(std::shared_ptr<ZKCompressVideoOutputFormatParameter> parameter);

    double collectionViewHeight() const override;
    void headerDoneButtonPressed() override;
    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;

protected:
    void registerRows(tov::TableView& table) override;
    ZKOSOutputFormatActionEmslSheet() = default;

private:
    std::shared_ptr<ZKCompressVideoOutputFormatParameter> m_formatParameter;
};
