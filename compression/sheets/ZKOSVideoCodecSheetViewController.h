#pragma once

// The codec sheet: "H.264(AVC)" and "H.265(HEVC)", row r being codec code r. It
// writes nothing: OK reports the marked row and the opener stores the codec.
// Main thread only.

#include "compression/sheets/ZKOSBaseActionEmslSheet.h"

#include <vector>

class ZKOSVideoCodecSheetViewController : public ZKOSBaseActionEmslSheet {
public:
    static std::shared_ptr<ZKOSVideoCodecSheetViewController> create();
    std::string className() const override { return "ZKOSVideoCodecSheetViewController"; }

    const std::vector<std::string>& supportOptions() const { return m_supportOptions; }

    double collectionViewHeight() const override;
    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;

protected:
    void registerRows(tov::TableView& table) override;
    ZKOSVideoCodecSheetViewController() = default;

private:
    const std::vector<std::string> m_supportOptions { "H.264(AVC)", "H.265(HEVC)" };
};
