/*
 * Runs a toolkit window inside an SDL window. pumpOnce drives it: it waits briefly for SDL events,
 * passes them to handle, runs the main run loop and redraws when layers changed or an animation
 * needs a frame. handle turns mouse input into Touch objects kept in m_fingers and m_wheelFingers,
 * and sendTouches reports both lists in one event. Window pixels and points are converted through
 * m_scale, which is fixed at creation. A touch has to stay in its list until its Ended phase has
 * been sent.
 */
#include "platform/ui/SdlHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace tov {

namespace {

// Share of the desktop the window may take, so it fits with the desktop's panels.
constexpr double kDesktopShare = 0.9;
// The wheel's pinch: fingers this far apart to start, each wheel step scales by
// this factor, and they lift after this long without a wheel event.
constexpr double kWheelFingerDistance = 100;
constexpr double kWheelStepFactor = 1.1;
constexpr double kWheelIdle = 0.25;

}

ErrorOr<std::unique_ptr<SdlHost>> SdlHost::create(std::shared_ptr<Window> window, const Options& options)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Error::make("TOVUIErrorDomain", 10, std::string("No display for the app's window: ") + SDL_GetError());
    const Size points = window->bounds().size;
    double scale = options.scale;
    if (scale <= 0) {
        // Fits the window to the usable desktop without enlarging it. A 400 x 800 point window on
        // a 1280 x 720 desktop gives min(1, 1152 / 400, 648 / 800) = 0.81, so 324 x 648 pixels.
        SDL_Rect usable {};
        scale = 1;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
            scale = std::min({ 1.0, usable.w * kDesktopShare / points.width, usable.h * kDesktopShare / points.height });
    }
    const int w = std::max(1, static_cast<int>(std::lround(points.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(points.height * scale)));
    SDL_Window* sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    if (!sdlWindow) {
        // The message is copied before SDL is shut down, as that may change the error text. The
        // quit balances the successful init above.
        std::string message = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error::make("TOVUIErrorDomain", 11, "The app's window could not be created: " + message);
    }
    // SDL sends SDL_TEXTINPUT events, which handle relies on for typing, only while text input is
    // on.
    SDL_StartTextInput();
    return std::unique_ptr<SdlHost>(new SdlHost(std::move(window), sdlWindow, scale));
}

SdlHost::SdlHost(std::shared_ptr<Window> window, SDL_Window* sdlWindow, double scale)
    : m_window(std::move(window))
    , m_sdlWindow(sdlWindow)
    , m_scale(scale)
{
}

SdlHost::~SdlHost()
{
    // The wheel timer's callback captures a raw this, so it must not outlive the host.
    if (m_wheelTimer)
        RunLoop::main().cancelTimer(m_wheelTimer);
    SDL_StopTextInput();
    SDL_DestroyWindow(m_sdlWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Point SdlHost::toPoints(int x, int y) const
{
    return { x / m_scale, y / m_scale };
}

void SdlHost::render(bool full)
{
    // Fetched anew for each frame, because SDL invalidates the window surface when the window is
    // resized.
    SDL_Surface* target = SDL_GetWindowSurface(m_sdlWindow);
    if (!target)
        return;
    // Pending updates are applied before the compositor reads the layer tree, so that this frame
    // shows them.
    m_window->updateIfNeeded();
    cairo_matrix_t toPixels;
    cairo_matrix_init_scale(&toPixels, m_scale, m_scale);
    const PixelRegion& damage = m_compositor.renderFrame(*m_window->layer(), toPixels, target->w, target->h);
    // Read after the update and the drawing, so changes made by those steps do not by themselves
    // make pumpOnce draw again.
    m_lastChange = Layer::changeCount();
    cairo_surface_t* frame = m_compositor.frameBuffer();
    if (!frame || cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS)
        return;
    // full widens only the copy to the window; the compositor is not told about it and works out
    // its damage as usual.
    std::vector<PixelRect> rects = full ? std::vector<PixelRect> { { 0, 0, target->w, target->h } } : damage.rects();
    if (rects.empty())
        return;
    const unsigned char* pixels = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    const int bytesPerPixel = target->format->BytesPerPixel;
    std::vector<SDL_Rect> updated;
    for (const PixelRect& r : rects) {
        // Cairo's ARGB32 is SDL's ARGB8888 (native-endian 32-bit words).
        SDL_ConvertPixels(r.width, r.height, SDL_PIXELFORMAT_ARGB8888, pixels + static_cast<ptrdiff_t>(r.y) * stride + r.x * 4, stride,
            target->format->format, static_cast<unsigned char*>(target->pixels) + static_cast<ptrdiff_t>(r.y) * target->pitch + r.x * bytesPerPixel,
            target->pitch);
        updated.push_back({ r.x, r.y, r.width, r.height });
    }
    SDL_UpdateWindowSurfaceRects(m_sdlWindow, updated.data(), static_cast<int>(updated.size()));
}

bool SdlHost::pumpOnce(double maxWaitSeconds)
{
    // Waits for one event, at least 1 ms, then drains the rest without waiting. A wait of 1/60 s
    // becomes 16 ms. Draining stops as soon as an event closes the window.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(1, static_cast<int>(maxWaitSeconds * 1000))))
        handle(event);
    while (m_open && SDL_PollEvent(&event))
        handle(event);
    // Run before the redraw test, so that changes made by timers and posted work appear in this
    // same frame.
    RunLoop::main().runUntilIdle();
    if (m_open && (Layer::changeCount() != m_lastChange || Layer::activeAnimationCount() > 0 || m_compositor.needsAnotherFrame()))
        render();
    return m_open;
}

void SdlHost::run()
{
    // One display frame between redraws at most.
    while (pumpOnce(1.0 / 60.0)) {
    }
}

// Callers update the changed touches first. The event carries every finger that is down, so the
// others are marked Stationary where they are: a wheel pinch during a one-finger drag sends three
// touches.
void SdlHost::sendTouches(const std::vector<std::shared_ptr<Touch>>& changed)
{
    std::vector<std::shared_ptr<Touch>> all = m_fingers;
    all.insert(all.end(), m_wheelFingers.begin(), m_wheelFingers.end());
    const double now = RunLoop::main().now();
    for (const auto& t : all) {
        if (std::find(changed.begin(), changed.end(), t) == changed.end())
            t->update(t->locationInWindow(), TouchPhase::Stationary, now);
    }
    m_window->sendEvent(Event(now, all));
}

void SdlHost::beginFingers(Point p, bool pinch)
{
    const double now = RunLoop::main().now();
    m_mirrored = pinch;
    m_fingers = { Touch::create(p, now) };
    if (pinch) {
        const Rect b = m_window->bounds();
        // The second finger is the first one mirrored through the window's centre: in a 400 x 800
        // window, (100, 200) gives (300, 600).
        m_fingers.push_back(Touch::create({ b.width() - p.x, b.height() - p.y }, now));
    }
    sendTouches(m_fingers);
}

void SdlHost::moveFingers(Point p)
{
    // Motion can arrive with the button held although no press began here, and then there is no
    // finger to move.
    if (m_fingers.empty())
        return;
    const double now = RunLoop::main().now();
    m_fingers[0]->update(p, TouchPhase::Moved, now);
    // The mode was chosen at the press, so letting go of Ctrl or Alt during the drag does not end
    // the pinch.
    if (m_mirrored && m_fingers.size() > 1) {
        const Rect b = m_window->bounds();
        m_fingers[1]->update({ b.width() - p.x, b.height() - p.y }, TouchPhase::Moved, now);
    }
    sendTouches(m_fingers);
}

void SdlHost::endFingers()
{
    if (m_fingers.empty())
        return;
    const double now = RunLoop::main().now();
    for (const auto& t : m_fingers)
        t->update(t->locationInWindow(), TouchPhase::Ended, now);
    // The fingers are cleared only after sending, since sendTouches builds its event from
    // m_fingers.
    std::vector<std::shared_ptr<Touch>> ended = m_fingers;
    sendTouches(ended);
    m_fingers.clear();
}

void SdlHost::wheelPinch(Point p, double steps)
{
    const double now = RunLoop::main().now();
    // The first wheel event puts two fingers down around the pointer and reports them before
    // moving them, so that the window sees a beginning and then a move.
    if (m_wheelFingers.empty()) {
        m_wheelDistance = kWheelFingerDistance;
        m_wheelFingers = { Touch::create({ p.x - m_wheelDistance / 2, p.y }, now),
            Touch::create({ p.x + m_wheelDistance / 2, p.y }, now) };
        sendTouches(m_wheelFingers);
    }
    // One step up takes the distance from 100 to 110, putting the fingers 55 points either side of
    // the centre; one step down gives about 90.9.
    m_wheelDistance *= std::pow(kWheelStepFactor, steps);
    // The centre comes from the fingers and not from the pointer, so moving the mouse between
    // wheel steps does not drag the pinch along. Both fingers share one y.
    const Point centre { (m_wheelFingers[0]->locationInWindow().x + m_wheelFingers[1]->locationInWindow().x) / 2,
        m_wheelFingers[0]->locationInWindow().y };
    m_wheelFingers[0]->update({ centre.x - m_wheelDistance / 2, centre.y }, TouchPhase::Moved, now);
    m_wheelFingers[1]->update({ centre.x + m_wheelDistance / 2, centre.y }, TouchPhase::Moved, now);
    sendTouches(m_wheelFingers);
    // Each wheel event restarts the pause, so the fingers lift only once the wheel has rested for
    // the whole of kWheelIdle.
    if (m_wheelTimer)
        RunLoop::main().cancelTimer(m_wheelTimer);
    m_wheelTimer = RunLoop::main().postAfter(kWheelIdle, [this] {
        // The timer has fired, so its id is dropped; otherwise the next wheel event or the
        // destructor would cancel a spent timer.
        m_wheelTimer = 0;
        const double at = RunLoop::main().now();
        for (const auto& t : m_wheelFingers)
            t->update(t->locationInWindow(), TouchPhase::Ended, at);
        std::vector<std::shared_ptr<Touch>> ended = m_wheelFingers;
        sendTouches(ended);
        m_wheelFingers.clear();
    });
}

void SdlHost::handle(const SDL_Event& event)
{
    Application& app = Application::shared();
    switch (event.type) {
    case SDL_QUIT:
        app.terminate();
        m_open = false;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The desktop lost the window's picture (or its surface is new).
            m_exposed = true;
            render(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_focused = true;
            app.becomeActive();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_focused = false;
            app.resignActive();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            app.enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
            app.enterForeground();
            // A window restored without focus stays inactive here; the focus event activates the
            // app when it comes.
            if (m_focused)
                app.becomeActive();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            app.terminate();
            m_open = false;
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A second left press is ignored while fingers are down, so the running gesture keeps its
        // touches.
        if (event.button.button == SDL_BUTTON_LEFT && m_fingers.empty())
            beginFingers(toPoints(event.button.x, event.button.y), (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.state & SDL_BUTTON_LMASK)
            moveFingers(toPoints(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            endFingers();
        break;
    case SDL_MOUSEWHEEL: {
        // The pointer's position is asked for separately. Only vertical wheel movement pinches.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        if (event.wheel.y != 0)
            wheelPinch(toPoints(x, y), event.wheel.y);
        break;
    }
    case SDL_TEXTINPUT:
        if (auto responder = m_window->firstResponder())
            responder->insertText(event.text.text);
        break;
    case SDL_KEYDOWN:
        // Only keys that SDL_TEXTINPUT does not deliver as text are handled here; handling
        // ordinary letters too would insert them twice.
        if (auto responder = m_window->firstResponder()) {
            if (event.key.keysym.sym == SDLK_BACKSPACE)
                responder->deleteBackward();
            else if (event.key.keysym.sym == SDLK_RETURN)
                responder->insertText("\n");
            else if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL))
                pasteInto(responder);
        }
        break;
    default:
        break;
    }
}

void SdlHost::pasteInto(const std::shared_ptr<View>& responder)
{
    auto field = std::dynamic_pointer_cast<TextField>(responder);
    if (!field)
        return;
    // The desktop's clipboard is what a paste on this desktop means.
    if (char* text = SDL_GetClipboardText()) {
        // An empty desktop clipboard leaves the general pasteboard as it was. SDL hands over
        // ownership of the text, so it is freed even when it is empty.
        if (*text)
            Pasteboard::general().setString(text);
        SDL_free(text);
    }
    field->paste();
}

} // namespace tov
