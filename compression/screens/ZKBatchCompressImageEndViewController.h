#pragma once

// The image result screen: the video result screen with photos. Photo texts in the
// totals and the delete-all alert; results saved as photos (no favourite flag, no
// registry entry); save-all raises the rating count once per saved photo and once
// more; previews are the library's quick-look previews of files (the source photo
// through a temporary copy that goes when its preview closes). Rows are
// ZKBatchCompressImageEndTableViewCell. Main thread only; the batch image screen
// pushes it.

#include "compression/screens/ZKBatchCompressEndEmslViewController.h"
#include "compression/screens/ZKBatchCompressImageEndTableViewCellDelegate.h"

class ZKBatchCompressImageEndViewController : public ZKBatchCompressEndEmslViewController {
public:
    static std::shared_ptr<ZKBatchCompressImageEndViewController> create();
    std::string className() const override { return "ZKBatchCompressImageEndViewController"; }

    const Models& imageAssetModels() const { return videoAssetModels(); }
    void setImageAssetModels(Models models) { setVideoAssetModels(std::move(models)); }

    void onDeleteAllOriginalAsset() { onDeleteAllOriginalVideo(); }

    void onAfterPreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override;
    void onBeforePreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    void viewDidLoad() override;

protected:
    ZKBatchCompressImageEndViewController() = default;
    std::string resultTotalsText(uint64_t afterBytes, size_t count) const override;
    std::string sourceTotalsText(uint64_t beforeBytes) const override;
    void saveResult(const std::shared_ptr<ZKAssetEmslModel>& model, SavedBlock saved, std::function<void()> failed) override;
    // The registry holds videos only.
    void recordSavedAsset(const tov::PhotoAsset&) override { }
    int64_t useCountForSavedInBatch() const override { return 1; }
    std::string deleteAllAlertTitle() const override;
};
