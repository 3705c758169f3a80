#pragma once

// A fixture for the parameter sheets: a fresh application on a phone (or a tablet),
// an opener screen in a window that records what the sheets report, and helpers to
// present a sheet the way the openers do, tap its rows and buttons, and read marks.

#include "compression/sheets/ZKOSBaseActionEmslSheet.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace sheettest {

// The screen under the sheets: a plain green view, and the sheets' delegate.
class Opener : public tov::ViewController, public ZKOSBaseActionSheetEmslDelegate {
public:
    struct Report {
        int64_t action;
        std::string sheetClass;
        // Whether the sheet had started to slide out and was still on screen.
        bool whileClosing;
    };
    static std::shared_ptr<Opener> create() { return std::shared_ptr<Opener>(new Opener()); }
    void viewDidLoad() override { view()->setBackgroundColor(tov::Color::fromRGBA(0, 0.75, 0)); }
    void baseDoneButtonPressedAction(int64_t action, ZKOSBaseActionEmslSheet& sheet) override
    {
        reports.push_back({ action, sheet.className(), sheet.isClosing() && presentedViewController() != nullptr });
    }
    std::vector<Report> reports;

private:
    Opener() = default;
};

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override { start(tov::Screen::phone()); }
    void TearDown() override
    {
        driver.reset();
        opener.reset();
        tov::Application::shared().reset();
        tov::Screen::main().configure(tov::Screen::phone());
        tov::NavigationBar::appearance() = {};
        tov::ImageResources::setResourceRoot(std::nullopt);
    }

    // Starts again on another screen (a tablet) or in a window of another size.
    void start(const tov::Screen& screen, std::optional<tov::Rect> windowFrame = std::nullopt)
    {
        driver.reset();
        tov::Application::shared().reset();
        tov::Screen::main().configure(screen);
        tov::NavigationBar::appearance() = {};
        tov::ImageResources::setResourceRoot(tov::Bundle::main()->bundlePath());
        driver = std::make_unique<tov::UITestDriver>(windowFrame ? tov::Window::create(*windowFrame) : nullptr);
        opener = Opener::create();
        driver->window().setRootViewController(opener);
        driver->runUntilIdle();
    }

    // As the openers do: delegate, a navigation controller, the custom style, animated.
    void present(const std::shared_ptr<ZKOSBaseActionEmslSheet>& sheet)
    {
        sheet->setDelegate(opener);
        auto navigation = tov::NavigationController::create(sheet);
        navigation->modalPresentationStyle = tov::ModalPresentationStyle::Custom;
        opener->presentViewController(navigation, true);
        settle();
    }
    void settle()
    {
        driver->runUntilAnimationsEnd(3);
        driver->advance(0.1);
    }
    bool isPresented() const { return opener->presentedViewController() != nullptr; }

    std::shared_ptr<tov::TableViewCell> row(ZKOSBaseActionEmslSheet& sheet, int64_t index)
    {
        return sheet.collectionView()->cellForRowAtIndexPath({ 0, index });
    }
    void tapRow(ZKOSBaseActionEmslSheet& sheet, int64_t index)
    {
        sheet.collectionView()->scrollToRowAtIndexPath({ 0, index }, tov::TableViewScrollPosition::None, false);
        auto cell = row(sheet, index);
        ASSERT_TRUE(cell) << "row " << index << " is not on screen";
        driver->tap(driver->tapPointOf(*cell));
        driver->advance(0.5);
    }
    void tapOK(ZKOSBaseActionEmslSheet& sheet)
    {
        driver->tap(*sheet.headerView()->doneButton());
        driver->advance(0.05);
    }
    static bool shows(const tov::ImageView& mark, const char* name)
    {
        return mark.image() && mark.image() == tov::ImageResources::named(name);
    }
    static bool marked(const tov::ImageView& mark) { return shows(mark, ZKOSBaseActionEmslSheet::kSelectedImageName); }
    static bool unmarked(const tov::ImageView& mark) { return shows(mark, ZKOSBaseActionEmslSheet::kUnselectedImageName); }
    // The message of the HUD on the sheet, or "".
    static std::string hudMessage(ZKOSBaseActionEmslSheet& sheet)
    {
        auto hud = tov::ProgressHUD::HUDForView(*sheet.view());
        return hud ? hud->detailsLabel()->text() : "";
    }

    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<Opener> opener;
};

}
