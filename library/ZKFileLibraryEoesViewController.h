#pragma once

// The file library screen of the "My Creation" tab: it will list the Documents folder's
// files and folders. So far it is the tab's root screen with its title; the list comes
// with the file library. Main thread only; the root tab bar creates it.

#include "frame/ZKBaseViewController.h"

#include <memory>

class ZKFileLibraryEoesViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKFileLibraryEoesViewController> create();

    void viewDidLoad() override;

protected:
    ZKFileLibraryEoesViewController() = default;
};
