#pragma once

// How a screen benchmark puts a frame on the display, as a host does: the window
// laid out, then composited at the screen's scale into the host's frame buffer,
// drawing only what changed (LayerCompositor, placing moving layers at the nearest
// pixel as the SDL host does).

#include "platform/ui/HeadlessHost.h"
#include "platform/ui/LayerCompositor.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cmath>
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
        const double scale = tov::Screen::main().scale();
        const tov::Rect frame = m_window.frame();
        cairo_matrix_t toPixels;
        cairo_matrix_init_scale(&toPixels, scale, scale);
        cairo_matrix_translate(&toPixels, -frame.minX(), -frame.minY());
        const int width = static_cast<int>(std::ceil(frame.width() * scale));
        const int height = static_cast<int>(std::ceil(frame.height() * scale));
        m_compositor.renderFrame(*m_window.layer(), toPixels, width, height);
        return m_compositor.frameBuffer() != nullptr;
    }
    bool needsAnotherFrame() const { return m_compositor.needsAnotherFrame(); }
    const tov::LayerCompositor::Stats& stats() const { return m_compositor.lastFrameStats(); }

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
    tov::LayerCompositor m_compositor;
};

}
