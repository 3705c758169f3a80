#pragma once

// Where the app's screens hang: the root controller of the application delegate's
// window, else of the key window. The app shell knows its delegate and installs it
// at launch (setDelegateWindowProvider), so that the layers below the shell (ads, the
// hub, the base screen) find the window without reaching up to the delegate.
// Main thread only.

#include <functional>
#include <memory>

namespace tov {
class ViewController;
class Window;
}

namespace ZKWindowRoot {

// Answers the application delegate's window, or null when the delegate has none (or
// is not the app's). An empty provider leaves only the key window.
using DelegateWindowProvider = std::function<std::shared_ptr<tov::Window>()>;
void setDelegateWindowProvider(DelegateWindowProvider provider);

// The delegate window's root controller (null when that window has none), else the
// key window's, else null.
std::shared_ptr<tov::ViewController> rootViewController();

}
