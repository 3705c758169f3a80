#pragma once

// The "More" tab: the app's grouped settings table. Its own section holds the three
// switches the compression engine reads ("Save compression results to local
// directory", "Preserve spatial audio", "Preserve HDR"), the default export format and
// Clear Cache with the cache's size; the feedback section adds "Top Questions" to
// "Rate Us" and "Suggections"; "Tell a friend" shares the app. A help button in the
// bar and the free-space header open the help pages. The table is rebuilt from the
// stored values each time the tab appears; the header keeps its figures until the
// screen is made again. Main thread only; the root tab bar makes it in the third
// tab's navigation controller.

#include "platform/ui/Switch.h"
#include "settings/screens/ZKCommonSettingsViewController.h"
#include "settings/screens/ZKToolsMemoryEsmoView.h"
#include "settings/screens/ZKToolsMemoryEsmoViewDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZKSettingsEorsViewController : public ZKCommonSettingsViewController, public ZKToolsMemoryEsmoViewDelegate {
public:
    static constexpr const char* kAutoSaveKey = "Key_Auto_Save_Compress_Result_To_MyCreation";
    static constexpr const char* kSpatialAudioKey = "Key_Preserve_Spatial_Audio";
    static constexpr const char* kPreserveHDRKey = "Key_Preserve_HDR";
    static constexpr const char* kDefaultExportFormatKey = "Key_Default_Export_Format";
    static constexpr const char* kSwitchCellIdentifier = "switchCellId";
    // The folder of the app's work files inside Library/Caches.
    static constexpr const char* kWorkFolderName = "Skerrow";
    static constexpr double kHeaderHeight = 110;
    static constexpr double kToastSeconds = 1.0;

    static std::shared_ptr<ZKSettingsEorsViewController> create();
    std::string className() const override { return "ZKSettingsEorsViewController"; }

    std::string autoSaveStr;
    std::string spatialAudioStr;
    std::string preserveHDRStr;
    std::string defaultExportFormatStr;
    std::string cleanCacheStr;
    std::string commonQuestion;
    // The switch of the row built last for each setting.
    std::shared_ptr<tov::Switch> autoSaveSwitch;
    std::shared_ptr<tov::Switch> spatialAudioSwitch;
    std::shared_ptr<tov::Switch> preserveHDRSwitch;
    // "mp4", "mov", "m4v".
    std::vector<std::string> supportFormats;
    const std::shared_ptr<ZKToolsMemoryEsmoView>& memoryView() const { return m_memoryView; }

    void setupProductSectionItems() override;
    void setupGeneralSectionItems() override;

    void onAutoSaveSwitchValueChanged(tov::Switch& control);
    void onSpatialAudioSwitchValueChanged(tov::Switch& control);
    void onPreserveHDRSwitchValueChanged(tov::Switch& control);
    void onHelpBarItemTouched();
    void toolsMemoryViewFreeUpLabelTapped(ZKToolsMemoryEsmoView& view) override;
    // Clears the caches, says whether everything went, and shows what is left.
    void cleanCache();

    // Byte counts of the file system entries; links count their own size and are not
    // followed; whatever cannot be read counts 0.
    static int64_t fileSizeForFilePath(const std::string& path);
    static int64_t folderSizeForPath(const std::string& path);
    // The app's private temporary folder plus Library/Caches/Skerrow.
    static int64_t cacheSize();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The table ends above the banner and the safe area's bottom.
    void setBannerAdViewHeight(double height) override;

    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;

protected:
    ZKSettingsEorsViewController() = default;

private:
    std::shared_ptr<tov::TableViewCell> switchCell(tov::TableView& table, const Item& item);
    void pushWithoutBottomBar(const std::shared_ptr<tov::ViewController>& screen);

    std::shared_ptr<ZKToolsMemoryEsmoView> m_memoryView;
};
