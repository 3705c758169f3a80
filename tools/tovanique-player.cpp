// Plays a video file in the app's window on the full-screen player screen, for
// looking at playback by hand. With --screenshots PREFIX it reads the window back
// from the X server after 1 s and 2 s of playback, writes PREFIX-1.png and
// PREFIX-2.png, prints how much of the picture area changed between them, and exits.
// With --for SECONDS it plays that long (or to the end), prints the pictures shown
// and dropped, and exits (bench/playback measures its memory).

#include "platform/foundation/Clock.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StrictNumber.h"
#include "platform/mediakit/PlayerViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/SdlHost.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The window's pixels as the X server shows them, as a cairo image (null if unreadable).
cairo_surface_t* grabWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL compares this version with its own and fails the query if it was not filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // A second connection, used for this one grab and closed below, asks the X server for the
    // pixels rather than reading SDL's own drawing buffer.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    cairo_surface_t* surface = nullptr;
    if (image) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        auto* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        // The stride counts bytes, so the row offset is added to the byte pointer before the cast
        // to 32-bit pixels. XGetPixel deals with the image's byte order, and the mask clears the
        // top byte, which RGB24 leaves unused; main relies on that when it compares whole words.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                reinterpret_cast<uint32_t*>(data + y * stride)[x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
        }
        // Cairo must be told that the pixels were written behind its back before it uses the
        // surface again.
        cairo_surface_mark_dirty(surface);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return surface;
}

} // namespace

int main(int argc, char** argv)
{
    // The mode is read only when there are exactly three arguments, so the two options cannot be
    // combined, and plain playback leaves it empty.
    std::string mode = argc == 4 ? argv[2] : "";
    if (argc != 2 && !(argc == 4 && (mode == "--screenshots" || mode == "--for"))) {
        std::fprintf(stderr, "usage: tovanique-player FILE [--screenshots PREFIX | --for SECONDS]\n");
        return 2;
    }
    std::string prefix = mode == "--screenshots" ? argv[3] : "";
    double playFor = 0;
    if (mode == "--for") {
        // A day is longer than any clip played by hand.
        auto seconds = tov::StrictNumber::parseDecimal(argv[3], 0.01, 86400);
        if (seconds.isError()) {
            std::fprintf(stderr, "tovanique-player: --for SECONDS: %s\n", seconds.error().localizedDescription().c_str());
            std::fprintf(stderr, "usage: tovanique-player FILE [--screenshots PREFIX | --for SECONDS]\n");
            return 2;
        }
        playFor = seconds.value();
    }
    tov::RunLoop::main().bindToCurrentThread();
    tov::RunLoop::main().setClock(std::make_shared<tov::RealClock>());

    auto window = tov::Window::create();
    auto root = tov::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto host = tov::SdlHost::create(window, { "Tovanique", 1 });
    if (host.isError()) {
        tov::logLine("tovanique-player: " + host.error().toString());
        return 1;
    }
    tov::Application::shared().launch();
    tov::Application::shared().becomeActive();

    auto player = tov::Player::createWithURL(argv[1]);
    auto screen = tov::PlayerViewController::create();
    screen->setPlayer(player);
    root->presentViewController(screen, false);
    player->play();

    cairo_surface_t* shots[2] = { nullptr, nullptr };
    // The loop ends when the host stops pumping, when the --for condition is met or after the
    // second screenshot. Plain playback has only the first of these, and a failure returns
    // directly.
    while (host.value()->pumpOnce(0.01)) {
        // Checked before the time tests, so a clip that fails exits with 1 instead of being
        // reported as played.
        if (player->status() == tov::PlayerStatus::Failed) {
            tov::logLine("tovanique-player: cannot play: " + tov::DisplayText::quoted(player->error()->toString()));
            return 1;
        }
        double t = player->currentTime().seconds();
        // The limit is compared with the player's position, not with time elapsed since launch.
        // The Paused test ends the run when playback stops short of the limit, as with --for 30 on
        // a 12 s clip. Zero means no limit, which cannot clash with a parsed value because those
        // start at 0.01.
        if (playFor > 0 && (t >= playFor || player->timeControlStatus() == tov::PlayerTimeControlStatus::Paused)) {
            auto item = player->currentItem();
            std::printf("played %.2f s: %lld pictures shown, %lld dropped\n", t, static_cast<long long>(item->numberOfPresentedVideoFrames()),
                static_cast<long long>(item->numberOfDroppedVideoFrames()));
            break;
        }
        if (prefix.empty())
            continue;
        // The first empty slot picks the threshold, 1.0 s and then 2.0 s. One pass takes at most
        // one shot: if the position jumps from 0.9 to 2.3, this pass fills slot 0 and a later one
        // slot 1.
        int index = shots[0] ? 1 : 0;
        if (t >= 1.0 + index) {
            host.value()->render();
            shots[index] = grabWindow(host.value()->sdlWindow());
            if (!shots[index]) {
                tov::logLine("tovanique-player: cannot read the window back");
                return 1;
            }
            std::string path = prefix + "-" + std::to_string(index + 1) + ".png";
            cairo_surface_write_to_png(shots[index], path.c_str());
            std::printf("%s at %.2f s\n", tov::DisplayText::quoted(path).c_str(), t);
            if (index == 1)
                break;
        }
    }
    // If the window closes before the second shot, there is nothing to compare.
    if (shots[0] && shots[1]) {
        tov::Rect video = screen->videoBounds();
        int stride = cairo_image_surface_get_stride(shots[0]);
        auto* a = cairo_image_surface_get_data(shots[0]);
        auto* b = cairo_image_surface_get_data(shots[1]);
        int changed = 0, total = 0;
        // Both edges are truncated to whole pixels: an origin of 10.5 with a height of 100 covers
        // rows 10 to 109.
        for (int y = int(video.origin.y); y < int(video.origin.y + video.size.height); ++y) {
            for (int x = int(video.origin.x); x < int(video.origin.x + video.size.width); ++x) {
                ++total;
                // Any difference counts as one changed pixel, however slight.
                changed += reinterpret_cast<uint32_t*>(a + y * stride)[x] != reinterpret_cast<uint32_t*>(b + y * stride)[x];
            }
        }
        // An empty picture area reports 0.0 instead of dividing by zero; 576 changed out of 2304
        // prints 25.0%.
        std::printf("picture area %dx%d: %.1f%% of its pixels changed\n", int(video.size.width), int(video.size.height), total ? 100.0 * changed / total : 0.0);
        cairo_surface_destroy(shots[0]);
        cairo_surface_destroy(shots[1]);
    }
    player->pause();
    return 0;
}
