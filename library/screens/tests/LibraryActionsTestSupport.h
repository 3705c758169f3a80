#pragma once

// The library screen's actions as a user reaches them: edit mode and its rows, the
// tool bar's buttons, the alerts and sheets they present (tapped by their titles) and
// the texts the screen shows for a while.

#include "LibraryScreenTestSupport.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace library_test {

class LibraryActionsTest : public LibraryScreenTest {
protected:
    std::shared_ptr<tov::AlertController> alert() const { return std::dynamic_pointer_cast<tov::AlertController>(root->presentedViewController()); }
    std::vector<std::string> actionTitles() const
    {
        std::vector<std::string> titles;
        if (auto shown = alert()) {
            for (const auto& action : shown->actions())
                titles.push_back(action->title());
        }
        return titles;
    }
    // Taps the shown alert's button with the title, and lets what it starts run.
    void press(const std::string& title)
    {
        auto shown = alert();
        ASSERT_TRUE(shown) << "no alert for " << title;
        for (const auto& action : shown->actions()) {
            if (action->title() == title) {
                auto button = shown->buttonForAction(*action);
                ASSERT_TRUE(button);
                driver->tap(*button);
                driver->runUntilAnimationsEnd();
                driver->runUntilIdle();
                return;
            }
        }
        ADD_FAILURE() << "no action " << title;
    }
    // Empties the alert's field and types the text into it.
    void typeInto(size_t field, const std::string& text)
    {
        auto shown = alert();
        ASSERT_TRUE(shown && field < shown->textFields().size());
        auto target = shown->textFields()[field];
        target->setText({});
        driver->tap(*target);
        driver->type(text);
    }
    bool showing(const std::string& text) const
    {
        auto texts = driver->visibleTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Lets every message of the screen go.
    void clearMessages() { driver->advance(3); }
    void edit()
    {
        root->editBarButtonItem->trigger();
        driver->runUntilAnimationsEnd();
    }
    void pick(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            tapRow(*root, name);
    }
    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> list;
        for (const auto& item : root->selectedFileModels)
            list.push_back(item->fileName);
        return list;
    }
    void tapTool(const std::shared_ptr<tov::Button>& button)
    {
        driver->tap(*button);
        driver->runUntilAnimationsEnd();
    }
};

}
