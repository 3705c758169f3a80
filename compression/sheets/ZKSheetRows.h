#pragma once

// The row kinds every parameter sheet registers under the same reuse identifiers,
// and the building of an option row. Main thread only.

#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

namespace ZKSheetRows {

inline constexpr const char* kBasicCellId = "BasicCellId";
inline constexpr const char* kCustomizeCellId = "CustomizeCellId";
inline constexpr const char* kOriginalCellId = "OriginalCellId";

void registerBasicRow(tov::TableView& table);
// A ZKBasicEmslTableViewCell showing the title, the detail and the mark.
std::shared_ptr<tov::TableViewCell> basicRow(tov::TableView& table, const tov::IndexPath& indexPath,
    const std::string& title, const std::string& detail, std::shared_ptr<tov::Image> mark);

}
