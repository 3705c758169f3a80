#pragma once

// The split result screen: one row per segment the split screen has just written into
// Documents (thumbnail, length, size), which the user can play full screen and save
// one by one or all at once into the photo library (the source's user album, else
// "Compressed"); every saved segment is recorded as a split result. Back returns to
// the root screen; when the screen goes for good it tells the home screen and empties
// the caches. Main thread only; the split screen pushes it.

#include "compression/engine/ZKAssetEmslModel.h"
#include "editing/screens/ZKSplitVideoDoesTableViewCellDelegate.h"
#include "frame/screen/ZKBaseViewController.h"

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov {
class Button;
class Label;
class TableView;
class View;
}

class ZKSplitVideoEndDoesViewController : public ZKBaseViewController,
                                          public tov::TableViewDataSource,
                                          public tov::TableViewDelegate,
                                          public ZKSplitVideoDoesTableViewCellDelegate {
public:
    static constexpr double kBottomBarHeight = 100;

    static std::shared_ptr<ZKSplitVideoEndDoesViewController> create();

    const std::vector<std::shared_ptr<ZKAssetEmslModel>>& zkAssetModels() const { return m_zkAssetModels; }
    void setZkAssetModels(std::vector<std::shared_ptr<ZKAssetEmslModel>> models) { m_zkAssetModels = std::move(models); }

    const std::shared_ptr<tov::TableView>& mTableView() const { return m_tableView; }
    const std::shared_ptr<tov::View>& bottomView() const { return m_bottomView; }
    const std::shared_ptr<tov::Button>& saveAllButton() const { return m_saveAllButton; }
    const std::shared_ptr<tov::Label>& saveLabel() const { return m_saveLabel; }
    const std::shared_ptr<tov::Label>& afterCachedLabel() const { return m_afterCachedLabel; }
    // The bottom bar's distance from the bottom of the view (the banner's height).
    double bottomViewConstraint() const { return m_bottomViewConstraint; }

    // "Failed", with the free space when it is short of twice the segment's size.
    static std::string saveFailedMessage(uint64_t segmentBytes);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void didRemoveForGood() override;
    void setBannerAdViewHeight(double height) override;

    void onBackBarItemTouched();
    void onSaveButtonTouched();

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(tov::TableView&, const tov::IndexPath&) override;

    void splitVideoTableViewCellAfterPlayTouched(ZKSplitVideoDoesTableViewCell& cell) override;
    void splitVideoTableViewCellSaveTouched(ZKSplitVideoDoesTableViewCell& cell) override;

protected:
    ZKSplitVideoEndDoesViewController() = default;

private:
    std::shared_ptr<ZKSplitVideoEndDoesViewController> self();
    // Saves the segment into the photo library and records it; done(true) on success.
    void saveModel(const std::shared_ptr<ZKAssetEmslModel>& model, std::function<void(bool)> done);

    std::vector<std::shared_ptr<ZKAssetEmslModel>> m_zkAssetModels;
    std::shared_ptr<tov::TableView> m_tableView;
    std::shared_ptr<tov::View> m_bottomView;
    std::shared_ptr<tov::Button> m_saveAllButton;
    std::shared_ptr<tov::Label> m_saveLabel;
    std::shared_ptr<tov::Label> m_afterCachedLabel;
    double m_bottomViewConstraint { 0 };
    bool m_left { false };
};
