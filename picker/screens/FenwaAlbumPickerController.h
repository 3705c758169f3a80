#pragma once

// The root screen of the media picker: a table of the photo library's albums, each
// with its poster, name and item count and a badge with how many of the picker's
// selected items it holds; a tap opens that album's grid. Unless the flow code is 2
// or 4, a first row offers the companion app, whose store page opens over the list.
// It loads the albums on a background queue (quickly without their items the first
// time, then again with them) and again on every appearance and library change.
// Main thread only (library changes are moved there). Its picker holds it as the
// root of its stack and is reached weakly through the navigation controller.

#include "picker/service/ZKOSFenwaAlbumIccpModel.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"
#include "platform/services/StoreProductViewControllerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {
class PhotoLibrary;
}

class ZKOSFenwaImagePickerIccpController;

class FenwaAlbumPickerController : public tov::ViewController,
                                   public tov::TableViewDataSource,
                                   public tov::TableViewDelegate,
                                   public tov::PhotoLibraryChangeObserver,
                                   public tov::StoreProductViewControllerDelegate {
public:
    // The companion app's store identifier (a setting of the app).
    static constexpr const char* kPellicornAppStoreIdentifier = "1592893437";
    static constexpr double kRowHeight = 70;

    static std::shared_ptr<FenwaAlbumPickerController> create();
    ~FenwaAlbumPickerController() override;
    std::string className() const override { return "FenwaAlbumPickerController"; }

    bool isFirstAppear { true };
    int64_t columnNumber { 4 };
    const std::vector<std::shared_ptr<ZKOSFenwaAlbumIccpModel>>& albumArr() const { return m_albumArr; }
    const std::shared_ptr<tov::TableView>& tableView() const { return m_tableView; }

    // Loads the albums and fills the table (nothing while access is missing).
    void configTableView();
    bool shouldPromotePellicornApp() const;
    // Whether a load is still running on its worker.
    bool isLoadingAlbums() const { return m_loadsInFlight > 0; }
    void onJumpPellicornApp();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void didRemoveForGood() override;
    tov::StatusBarStyle preferredStatusBarStyle() const override;

    // Table.
    int64_t tableViewNumberOfRowsInSection(tov::TableView& tableView, int64_t section) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& tableView, const tov::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView& tableView, const tov::IndexPath& indexPath) override;

    // Library changes arrive on the library's queue and reload on main.
    void photoLibraryDidChange(const tov::PhotoChange& change) override;
    void productViewControllerDidFinish(tov::StoreProductViewController& controller) override;

protected:
    FenwaAlbumPickerController() = default;

private:
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker() const;
    void didLoadAlbums(std::vector<std::shared_ptr<ZKOSFenwaAlbumIccpModel>> albums);
    // The album shown at a row, or null for the companion row and rows past the list.
    std::shared_ptr<ZKOSFenwaAlbumIccpModel> albumAtRow(int64_t row) const;

    // Main thread only.
    std::vector<std::shared_ptr<ZKOSFenwaAlbumIccpModel>> m_albumArr;
    std::shared_ptr<tov::TableView> m_tableView;
    int m_loadsInFlight { 0 };
    // The library this screen registered with (the shared one may change meanwhile).
    std::weak_ptr<tov::PhotoLibrary> m_observedLibrary;
};
