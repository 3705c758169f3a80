/*
 * Builds the app's root tab bar: three tabs, each a navigation controller around its own root
 * screen, with home selected first. Loading the view also creates a cache folder, schedules the
 * delayed cache clean-up and adjusts the layout on newer tablets. The first appearance then starts
 * preparing the tabs not yet shown. After that, each tab selection reported to it may bring up the
 * rating prompt or an interstitial, the latter limited by a counter that loading resets to zero.
 */
#include "frame/shell/ZKTabBarEorsViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKFileEoesLibrary.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/shell/ZKMainNewDoesViewController.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/VersionNumber.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "settings/screens/ZKSettingsEorsViewController.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include <filesystem>

namespace {

// The selected image's name is derived from the normal one, so "zkos_eoes_tabbar_settings" also
// looks up "zkos_eoes_tabbar_settings_selected". A new tab needs both images under that naming.
std::shared_ptr<tov::NavigationController> makeTab(const std::shared_ptr<tov::ViewController>& root, const std::string& title,
    const std::string& imageName, const std::string& identifier)
{
    auto navigation = tov::NavigationController::create(root);
    auto item = tov::TabBarItem::create(title, tov::ImageResources::named(imageName),
        tov::ImageResources::named(imageName + "_selected"));
    // The tab images carry their own colours.
    item->setRenderingMode(tov::ImageRenderingMode::AlwaysOriginal);
    item->accessibilityIdentifier = identifier;
    navigation->setTabBarItem(item);
    return navigation;
}

}

std::shared_ptr<ZKTabBarEorsViewController> ZKTabBarEorsViewController::create()
{
    return std::shared_ptr<ZKTabBarEorsViewController>(new ZKTabBarEorsViewController());
}

ZKTabBarEorsViewController::~ZKTabBarEorsViewController()
{
    tov::NotificationCenter::defaultCenter()->removeObserver(this);
}

void ZKTabBarEorsViewController::viewDidLoad()
{
    tov::TabBarController::viewDidLoad();
    fullScreenPopupAdDisplayCount = 0;
    moreStr = ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("More", "More");
    // The order here fixes the tab indexes: 0 is home, 1 the file library, 2 settings. Code that
    // selects a tab by index depends on it.
    setViewControllers({
        makeTab(ZKMainNewDoesViewController::create(), ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Tovanique", "Tovanique"),
            "zkos_eoes_tabbar_compress", "tab.home"),
        makeTab(ZKFileLibraryEoesViewController::create(),
            ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("My Creation", "My Creation"), "zkos_eoes_tabbar_mycreation",
            "tab.library"),
        makeTab(ZKSettingsEorsViewController::create(), moreStr, "zkos_eoes_tabbar_settings", "tab.settings"),
    });
    setSelectedIndex(0);
    createLibraryCacheFolder();
    // Emptied once per launch, off the main thread; the cleaner touches no UI.
    tov::DispatchQueue::global(tov::QueuePriority::Default)->after(kCacheCleaningDelay, [] {
        ZKFileEoesLibrary::shareInstance()->clearCacheDirectory();
    });
    const auto device = tov::Device::current();
    // A result of 0 counts too, so a tablet on exactly 18.0 gets the override while one on 17.6
    // keeps its own size class. The current overrides are read first and written back with just
    // the horizontal class changed.
    if (tov::VersionNumber::compare(device.systemVersion, "18.0") >= 0 && device.idiom == tov::DeviceIdiom::Tablet) {
        tov::TraitOverrides overrides = traitOverrides();
        overrides.horizontalSizeClass = tov::UserInterfaceSizeClass::Compact;
        setTraitOverrides(overrides);
    }
}

void ZKTabBarEorsViewController::viewDidAppear(bool animated)
{
    tov::TabBarController::viewDidAppear(animated);
    if (m_tabsPrepared)
        return;
    // A view can appear many times, so the flag limits the preparation to the first appearance.
    m_tabsPrepared = true;
    prepareUnshownTabsWhenIdle(kTabPreparationDelay);
}

void ZKTabBarEorsViewController::createLibraryCacheFolder()
{
    const std::filesystem::path folder = ZKFileManagerPaths::pathInLibraryCaches("Skerrow");
    // With an error code, neither filesystem call throws on a file error; a failed creation is
    // ignored and loading goes on.
    std::error_code error;
    if (std::filesystem::exists(folder, error))
        return;
    std::filesystem::create_directories(folder, error);
}

// The rating prompt comes first and ends the call, so one tap doesn't lead to both it and an
// interstitial. The counter rises only when the request returns true, so refused attempts don't
// use up the limit.
void ZKTabBarEorsViewController::tabBarDidSelectItem(tov::TabBar&, tov::TabBarItem&)
{
    auto gate = ZKAskForRateEorsManager::shareInstance();
    if (gate->shouldAskUserForRate()) {
        gate->showAskUserRateViewIfNeeded();
        return;
    }
    if (fullScreenPopupAdDisplayCount >= kMaximumTabChangeInterstitials)
        return;
    if (ZKSettingsConfig::shareInstance()->showInterstitialAdAfterTimeLengthInViewController(shared_from_this()))
        fullScreenPopupAdDisplayCount += 1;
}

std::shared_ptr<tov::ViewController> ZKTabBarEorsViewController::childViewControllerForStatusBarStyle() const
{
    // Hands the status bar's style to the visible tab, so it follows the selection.
    return selectedViewController();
}

std::shared_ptr<tov::ViewController> ZKTabBarEorsViewController::childViewControllerForStatusBarHidden() const
{
    return selectedViewController();
}
