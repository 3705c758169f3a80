#pragma once

// The window host on a desktop: shows a window of the toolkit in an SDL2 window
// (the screen's size in points, scaled down to fit the desktop), redraws it when
// anything changed or an animation runs (through a LayerCompositor, drawing and
// sending to the display only the region that changed), and turns desktop input
// into the phone's:
// the left mouse button is a finger; Ctrl or Alt plus a drag is a two-finger pinch
// mirrored around the window's centre; the wheel is a pinch around the pointer;
// typed keys go to the first responder as text (Ctrl+V pastes the desktop's clipboard
// into a text field). Focus, minimise, restore and close
// become the application's life-cycle events. Main thread only; owns the SDL window.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/LayerCompositor.h"

#include <SDL.h>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class Touch;
class View;
class Window;

class SdlHost {
public:
    struct Options {
        std::string title { "Tovanique" };
        // Window pixels per point; 0 fits the desktop (never above 1).
        double scale { 0 };
    };

    // Initialises SDL's video; fails with a clear error when there is no display.
    static ErrorOr<std::unique_ptr<SdlHost>> create(std::shared_ptr<Window> window, const Options& options);
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Handles the events that arrive within maxWaitSeconds (at least one wait), runs
    // the main loop's ready work and redraws if needed. False once the window closed.
    bool pumpOnce(double maxWaitSeconds);
    // Pumps until the window is closed.
    void run();
    // Draws what changed in the window now (everything with full).
    void render(bool full = false);
    const LayerCompositor& compositor() const { return m_compositor; }

    SDL_Window* sdlWindow() const { return m_sdlWindow; }
    double scale() const { return m_scale; }
    // Whether the SDL window has been exposed (mapped and drawn) at least once.
    bool isExposed() const { return m_exposed; }

private:
    SdlHost(std::shared_ptr<Window> window, SDL_Window* sdlWindow, double scale);
    void handle(const SDL_Event& event);
    Point toPoints(int x, int y) const;
    void sendTouches(const std::vector<std::shared_ptr<Touch>>& changed);
    void beginFingers(Point p, bool pinch);
    void moveFingers(Point p);
    void endFingers();
    void wheelPinch(Point p, double steps);
    void pasteInto(const std::shared_ptr<View>& responder);

    std::shared_ptr<Window> m_window;
    SDL_Window* m_sdlWindow;
    double m_scale;
    bool m_open { true };
    bool m_exposed { false };
    bool m_focused { false };
    uint64_t m_lastChange { ~0ull };
    LayerCompositor m_compositor;
    std::vector<std::shared_ptr<Touch>> m_fingers;
    bool m_mirrored { false };
    // The wheel's pinch: two fingers that lift after a short pause of the wheel.
    std::vector<std::shared_ptr<Touch>> m_wheelFingers;
    double m_wheelDistance { 0 };
    uint64_t m_wheelTimer { 0 };
};

} // namespace tov
