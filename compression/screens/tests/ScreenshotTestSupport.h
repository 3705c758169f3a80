#pragma once

// What the screens' headless screenshot tests share: a picture of the window at scale
// 2 (also written to TOVANIQUE_PAGES_SCREENSHOT_DIR when set, to look at), a point
// inside a view in window coordinates, and a colour comparison with a tolerance.

#include "platform/ui/Snapshot.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace screenshottest {

inline bool near(const tov::Color& a, const tov::Color& b, double tolerance = 0.05)
{
    return std::abs(a.redComponent() - b.redComponent()) <= tolerance && std::abs(a.greenComponent() - b.greenComponent()) <= tolerance
        && std::abs(a.blueComponent() - b.blueComponent()) <= tolerance;
}

inline std::unique_ptr<tov::Snapshot> shoot(tov::UITestDriver& driver, const std::string& name)
{
    auto shot = driver.screenshot(2);
    EXPECT_FALSE(shot.isError());
    if (shot.isError())
        return nullptr;
    if (const char* folder = std::getenv("TOVANIQUE_PAGES_SCREENSHOT_DIR")) {
        EXPECT_FALSE(shot.value()->writePNG(std::string(folder) + "/" + name + ".png").isError());
    }
    return shot.releaseValue();
}

inline tov::Point inside(const tov::View& view, double dx, double dy)
{
    return view.convertPointToView({ dx, dy }, nullptr);
}

}
