#pragma once

// What a preview controller asks its data source: how many items there are and the
// file of each, as a path or a file:// URL. Asked on the main thread when the
// preview loads and on reloadData; the answers are kept until the next reload, so a
// data source may change its items and reload at any time outside these calls.
// Held weakly.

#include <cstdint>
#include <string>

namespace tov {

class PreviewController;

class PreviewControllerDataSource {
public:
    virtual ~PreviewControllerDataSource() = default;

    virtual int64_t numberOfPreviewItemsInPreviewController(PreviewController&) = 0;
    virtual std::string previewControllerPreviewItemAtIndex(PreviewController&, int64_t index) = 0;
};

} // namespace tov
