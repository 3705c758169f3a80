#pragma once

// What the application tells its delegate about its life. Every method is optional.
// Called on the main thread, one at a time, in the order the events happen.

namespace tov {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() { }
    virtual void applicationDidBecomeActive() { }
    virtual void applicationWillResignActive() { }
    virtual void applicationDidEnterBackground() { }
    virtual void applicationWillEnterForeground() { }
    virtual void applicationWillTerminate() { }
    virtual void applicationDidReceiveMemoryWarning() { }
};

} // namespace tov
