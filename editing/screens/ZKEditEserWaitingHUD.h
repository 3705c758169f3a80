#pragma once

// The editing screens' waiting HUD while an export runs: any HUD still shown is
// hidden at once, then an indeterminate spinner with "Converting, please wait!" goes
// on the application's first window, removed from it when hidden. Main thread only;
// the screen keeps the HUD weakly (the window holds it while it shows).

#include <memory>

namespace tov {
class ProgressHUD;
}

namespace ZKEditEserWaitingHUD {

void show(std::weak_ptr<tov::ProgressHUD>& hud);
// Not animated; clears the reference.
void hide(std::weak_ptr<tov::ProgressHUD>& hud);

}
