#pragma once

// How a screen benchmark puts a frame on the display: the window laid out and
// rendered at the screen's scale into a picture, as a host does each frame.

#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Window.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchsupport {

class FramePresenter {
public:
    explicit FramePresenter(tov::Window& window)
        : m_window(window)
    {
    }
    // False when the frame could not be rendered.
    bool present()
    {
        m_window.updateIfNeeded();
        return !tov::HeadlessHost::render(m_window).isError();
    }

    // With TOVANIQUE_BENCH_SCREENSHOTS=FOLDER set, writes the screen as FOLDER/NAME.png
    // (replacing an older one), to see what a benchmark showed.
    void screenshotIfAsked(const std::string& name)
    {
        const char* folder = std::getenv("TOVANIQUE_BENCH_SCREENSHOTS");
        if (!folder || !*folder)
            return;
        const std::string path = std::string(folder) + "/" + name + ".png";
        std::filesystem::remove(path);
        if (auto shot = tov::HeadlessHost::render(m_window); !shot.isError())
            (void)shot.value()->writePNG(path);
    }

private:
    tov::Window& m_window;
};

}
