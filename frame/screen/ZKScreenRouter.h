#pragma once

// How one feature's screen opens another feature's screen without linking it. The
// feature screens (compression, editing, the file library, settings) stand side by
// side above the base screen and never link each other: a screen that opens a
// neighbour's screen (the compress pages open the trim screen and the help pages, the
// settings table opens the default export format screen) asks the router for it by
// route, and the app shell, which links them all, fills the router at launch.
// One router for the process (shared); main thread only.

#include <any>
#include <functional>
#include <map>
#include <memory>

namespace tov {
class ViewController;
}

class ZKScreenRouter {
public:
    enum class Route {
        CompressVideo,
        SingleCompressImage,
        BatchCompressImage,
        TrimVideo,
        CropVideo,
        SpeedVideo,
        SplitVideo,
        // Request.subject: the help page's number as int64_t (1 freeing storage, 3
        // reducing size without losing quality).
        HelpPage,
        DefaultExportFormat,
    };

    // What the asking screen hands to the new one: the asset, model or page the new
    // screen works on, as the route's factory expects it (empty when it needs none).
    struct Request {
        std::any subject;
    };
    using Factory = std::function<std::shared_ptr<tov::ViewController>(const Request& request)>;

    static ZKScreenRouter& shared();

    // The shell, at launch; an empty factory takes the route away.
    void setFactory(Route route, Factory factory);
    bool canRoute(Route route) const;
    // A new screen for the route, or null when no factory was set (a screen of a
    // feature that is not in this build): the caller leaves its button without effect.
    std::shared_ptr<tov::ViewController> screenForRoute(Route route, const Request& request = {}) const;
    // Forgets every factory (tests, a new process).
    void reset();

private:
    // Main thread only.
    std::map<Route, Factory> m_factories;
};
