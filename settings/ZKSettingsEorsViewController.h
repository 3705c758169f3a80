#pragma once

// The settings screen of the "More" tab: it will list the app's switches, help,
// rating and feedback rows. So far it is the tab's root screen with its title; the rows
// come with the settings subsystem. Main thread only; the root tab bar creates it.

#include "frame/ZKBaseViewController.h"

#include <memory>

class ZKSettingsEorsViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKSettingsEorsViewController> create();

    void viewDidLoad() override;

protected:
    ZKSettingsEorsViewController() = default;
};
