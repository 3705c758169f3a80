#include "platform/ui/HeadlessHost.h"

#include "platform/ui/Application.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace tov {

ErrorOr<std::unique_ptr<Snapshot>> HeadlessHost::render(Window& window, double scale, Renderer renderer)
{
    if (scale <= 0)
        scale = Screen::main().scale();
    window.updateIfNeeded();
    auto snapshot = TRY(Snapshot::create(window.bounds().size, scale));
    // Drawn in device pixels (user space scaled), as on a display, so that shadows
    // and kept drawings have the screen's resolution.
    cairo_surface_set_device_scale(snapshot->surface(), 1, 1);
    cairo_t* cr = cairo_create(snapshot->surface());
    cairo_scale(cr, scale, scale);
    // The window's frame origin is where the screen starts.
    const Rect frame = window.frame();
    cairo_translate(cr, -frame.minX(), -frame.minY());
    if (renderer == Renderer::Reference)
        LayerRenderer::render(cr, *window.layer());
    else
        window.render(cr);
    cairo_destroy(cr);
    cairo_surface_set_device_scale(snapshot->surface(), scale, scale);
    return snapshot;
}

ErrorOr<void> HeadlessHost::writeKeyWindowPNG(const std::string& path, double scale)
{
    auto window = Application::shared().keyWindow();
    if (!window)
        return Error::make("TOVUIErrorDomain", 4, "There is no key window to render.");
    auto snapshot = TRY(render(*window, scale));
    return snapshot->writePNG(path);
}

} // namespace tov
