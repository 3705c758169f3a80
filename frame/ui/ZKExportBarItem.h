#pragma once

// The export (start) button of the navigation bar that the compression and editing
// screens share: the image "zkos_eoes_navimct_export", a blue pill with a white arrow,
// drawn in its own colours. Tinted as a template, the pill and its arrow would take
// the one tint colour and the arrow would vanish into a plain blue pill. Main thread
// only, like the bar that shows it.

#include "platform/ui/BarButtonItem.h"

#include <memory>

namespace ZKExportBarItem {

inline constexpr const char* kImageName = "zkos_eoes_navimct_export";

std::shared_ptr<tov::BarButtonItem> create(tov::BarButtonItemStyle style, tov::BarButtonItem::Action action);

}
