#pragma once

// The library screen in a window, as the app shows it: the root screen in a navigation
// controller inside a tab bar controller, on the test's device, with files the test
// writes (dated as it asks). The background queues answer through a scripted
// thumbnail service; the fixture waits for them at the end.

#include "frame/hub/ZKSettingsConfig.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/tests/LibraryTestSupport.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include <chrono>

namespace library_test {

inline void setModificationTime(const std::string& path, std::chrono::seconds ago)
{
    auto now = fs::file_time_type::clock::now();
    fs::last_write_time(path, now - ago);
}

class LibraryScreenTest : public LibraryQueuesTest {
protected:
    void SetUp() override
    {
        tov::Application::shared().reset();
        ZKSettingsConfig::resetShareInstance();
        ZKAskForRateEorsManager::resetShareInstance();
        tov::ImageResources::setResourceRoot(tov::Bundle::main()->bundlePath());
        // The service is the process's: what an earlier test copied is forgotten.
        ZKJXFileEoesLibrary::shareInstance()->copiedFileModels.clear();
        generator = useGenerator(ScriptedThumbnailGenerator::Answer::OnePicture);
    }
    void TearDown() override
    {
        if (driver) {
            driver->window().setRootViewController(nullptr);
            driver->runUntilIdle();
        }
        driver.reset();
        LibraryQueuesTest::TearDown();
        ZKSettingsConfig::resetShareInstance();
        ZKAskForRateEorsManager::resetShareInstance();
        tov::Application::shared().reset();
        tov::ImageResources::setResourceRoot(std::nullopt);
    }

    // Shows the root screen (files written before this call are in its first listing).
    void show()
    {
        driver = std::make_unique<tov::UITestDriver>();
        root = ZKFileLibraryEoesViewController::create();
        navigation = tov::NavigationController::create(root);
        tabs = tov::TabBarController::create();
        tabs->setViewControllers({ navigation });
        driver->window().setRootViewController(tabs);
        driver->runUntilIdle();
    }

    std::string file(const std::string& relative, std::chrono::seconds age = std::chrono::seconds(0), const std::string& bytes = "0123456789")
    {
        auto path = writeFile(inDocuments(relative), bytes);
        setModificationTime(path, age);
        return path;
    }
    std::string folder(const std::string& relative)
    {
        auto path = inDocuments(relative);
        fs::create_directories(path);
        return path;
    }

    static std::vector<std::string> names(const ZKFileLibraryEoesViewController& screen)
    {
        std::vector<std::string> list;
        for (const auto& item : screen.fileModels)
            list.push_back(item->fileName);
        return list;
    }
    // The name of the selected row, or "" for none.
    static std::string selectedName(ZKFileLibraryEoesViewController& screen)
    {
        auto path = screen.mTableView()->indexPathForSelectedRow();
        return path ? screen.fileModels.at(static_cast<size_t>(path->row))->fileName : std::string();
    }
    std::shared_ptr<ZKFileLibraryEoesViewController> top() const
    {
        return std::dynamic_pointer_cast<ZKFileLibraryEoesViewController>(navigation->topViewController());
    }
    static std::shared_ptr<ZKFileEoesModel> itemNamed(const ZKFileLibraryEoesViewController& screen, const std::string& name)
    {
        for (const auto& item : screen.fileModels) {
            if (item->fileName == name)
                return item;
        }
        ADD_FAILURE() << "no item " << name;
        return nullptr;
    }
    // Pushes the level of the root's folder of that name, as a tap does, and lets it load.
    std::shared_ptr<ZKFileLibraryEoesViewController> pushLevel(const std::string& name)
    {
        auto level = ZKFileLibraryEoesViewController::createWithParentFileModel(itemNamed(*root, name));
        navigation->pushViewController(level, false);
        driver->runUntilIdle();
        return level;
    }
    // The tab goes back to the root (as when a file is navigated to) and the test lets
    // go of the level; answers whether the level is freed.
    bool popToRootAndFree(std::shared_ptr<ZKFileLibraryEoesViewController>& level)
    {
        std::weak_ptr<ZKFileLibraryEoesViewController> weak = level;
        level.reset();
        navigation->popToRootViewController(false);
        driver->runUntilIdle();
        return weak.expired();
    }
    void tapRow(ZKFileLibraryEoesViewController& screen, const std::string& name)
    {
        for (size_t row = 0; row < screen.fileModels.size(); ++row) {
            if (screen.fileModels[row]->fileName == name) {
                auto cell = screen.mTableView()->cellForRowAtIndexPath({ 0, static_cast<int64_t>(row) });
                ASSERT_TRUE(cell) << name << " is not on screen";
                driver->tap(*cell);
                driver->runUntilIdle();
                return;
            }
        }
        ADD_FAILURE() << "no row " << name;
    }

    std::shared_ptr<ScriptedThumbnailGenerator> generator;
    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<ZKFileLibraryEoesViewController> root;
    std::shared_ptr<tov::NavigationController> navigation;
    std::shared_ptr<tov::TabBarController> tabs;
};

}
