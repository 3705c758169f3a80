#pragma once

// The library's quick-look preview screen: pages through library items in order (the
// platform's preview, which shows each item's file URL by content) and runs a block
// once when the screen goes away: when the closed screen is removed for good, or,
// for a screen that was never shown, when it is destroyed. It is its own data source
// and delegate; editing of previewed items is off.
// Main thread only. Callers present it modally and hold it while it shows; the block
// is held (as a copy) until it runs.

#include "library/items/ZKFileEoesModel.h"
#include "platform/services/PreviewController.h"

#include <functional>
#include <memory>
#include <vector>

class ZKFilesPreviewEoesController : public tov::PreviewController, public tov::PreviewControllerDataSource, public tov::PreviewControllerDelegate {
public:
    static std::shared_ptr<ZKFilesPreviewEoesController> create();
    ~ZKFilesPreviewEoesController() override;
    std::string className() const override { return "ZKFilesPreviewEoesController"; }

    const std::vector<std::shared_ptr<ZKFileEoesModel>>& fileModels() const { return m_fileModels; }
    // The pages, in order (shown anew when the screen is already loaded).
    void setFileModels(std::vector<std::shared_ptr<ZKFileEoesModel>> fileModels);
    void setOnFilesPreviewViewDidDismiss(std::function<void()> block) { m_onFilesPreviewViewDidDismiss = std::move(block); }

    int64_t numberOfPreviewItemsInPreviewController(tov::PreviewController&) override;
    // The item's file URL.
    std::string previewControllerPreviewItemAtIndex(tov::PreviewController&, int64_t index) override;
    tov::PreviewItemEditingMode previewControllerEditingModeForPreviewItem(tov::PreviewController&, int64_t, const std::string&) override;

    void didRemoveForGood() override;

private:
    ZKFilesPreviewEoesController() = default;
    void runDismissBlockOnce();

    std::vector<std::shared_ptr<ZKFileEoesModel>> m_fileModels;
    std::function<void()> m_onFilesPreviewViewDidDismiss;
    bool m_blockRan { false };
};
