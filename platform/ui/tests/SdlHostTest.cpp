/*
 * Shows a view tree in a real SDL window and compares its pixels with an off-screen render, then
 * feeds SDL events in and checks what views and the application make of them. XServer provides the
 * display, from the environment or as a child process, and must have started before SdlHost is
 * created. The pixel test reads the window back over its own X connection; the input test queues
 * events and lets pumpOnce deliver them. Both reset the shared Application before building a
 * window.
 */
#include "platform/ui/SdlHost.h"

#include "platform/foundation/RunLoop.h"

#include "platform/ui/Application.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// X11's headers define macros (None, Bool, Status) that clash with C++ names, so they
// come last.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace tov;

namespace {

// Returns the first executable match in PATH order, or an empty string when there is none.
std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon count as one more entry: with "/bin:" start reaches 5, the
    // length, and substr gives an empty name, which is read as the current directory.
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// An X server for the test: the one in DISPLAY, or an Xvfb started on a free display
// (Xvfb picks it and reports it through -displayfd) and stopped at the end.
class XServer {
public:
    // Empty when ready; otherwise why the test cannot run.
    std::string start()
    {
        // A display that already exists is borrowed: m_pid and m_started keep their defaults, so
        // the destructor neither stops that server nor clears DISPLAY.
        if (const char* display = std::getenv("DISPLAY"); display && *display)
            return {};
        const std::string xvfb = findProgram("Xvfb");
        if (xvfb.empty())
            return "Xvfb is not installed, so the SDL window cannot be shown without a display";
        int fds[2];
        if (pipe(fds) != 0)
            return "no pipe for Xvfb";
        m_pid = fork();
        if (m_pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return "Xvfb could not be started";
        }
        if (m_pid == 0) {
            close(fds[0]);
            // Not on the test's output: a server still holding it would keep ctest
            // waiting for the end of the test's output.
            if (int null = open("/dev/null", O_WRONLY); null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit skips the exit handlers and buffered output
            // inherited from the test, and the closed pipe lets the parent see end-of-file.
            _exit(127);
        }
        // The parent has to drop its own write end, or a server that dies early would give no
        // end-of-file and the read loop would wait out its timeout.
        close(fds[1]);
        std::string number;
        pollfd p { fds[0], POLLIN, 0 };
        char c;
        // Xvfb writes the display number and a newline once it accepts clients; a
        // loaded machine (a sanitizer run) can take a while.
        while (poll(&p, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        // An empty number covers a 60-second silence, a failed exec and a server that quit early.
        if (number.empty()) {
            stop();
            return "Xvfb did not report a display";
        }
        m_started = true;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return {};
    }
    ~XServer()
    {
        stop();
        if (m_started)
            unsetenv("DISPLAY");
    }

private:
    // Every server this test started goes, also one that never reported a display.
    void stop()
    {
        // A kill with pid 0 or -1 would signal a whole group of processes. The check also lets the
        // destructor call this again after a failed start has already reaped the child.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    pid_t m_pid { -1 };
    bool m_started { false };
};

// The square covers x 100 to 220 and y 200 to 320, the bar y 600 to 650. The probes in the pixel
// test are chosen around these edges, and tag 1 is how it finds the square again.
std::shared_ptr<tov::Window> redSquareScreen()
{
    auto window = tov::Window::create();
    window->setBackgroundColor(Color::white());
    auto square = View::create(Rect(100, 200, 120, 120));
    square->tag = 1;
    square->setBackgroundColor(Color::red());
    window->addSubview(square);
    auto bar = View::create(Rect(0, 600, 390, 50));
    bar->setBackgroundColor(Color::blue());
    window->addSubview(bar);
    return window;
}

}

TEST(SdlHost, ARedSquareInTheWindowMatchesTheHeadlessRender)
{
    // Declared first so that it is destroyed last: the server outlives the window and the host
    // even when an assertion ends the test early.
    XServer server;
    const std::string problem = server.start();
    if (!problem.empty())
        GTEST_SKIP() << problem;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Application::shared().reset();
    auto window = redSquareScreen();
    window->makeKeyAndVisible();
    auto created = SdlHost::create(window, { "SdlHostTest", 1.0 });
    ASSERT_FALSE(created.isError()) << created.error().toString();
    auto host = created.releaseValue();
    // Wait (on events, bounded) until the server has mapped and exposed the window.
    for (int i = 0; i < 200 && !host->isExposed(); ++i)
        host->pumpOnce(0.05);
    // XGetImage fails on a window that is not viewable, so there is no point in going on without
    // this.
    ASSERT_TRUE(host->isExposed());
    host->render();

    SDL_SysWMinfo info;
    // SDL checks the version in this struct before filling in the rest, so it is set first.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(host->sdlWindow(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, 390, 844, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    auto headless = HeadlessHost::render(*window, 1).releaseValue();
    // Holds image by reference, so after the second XGetImage the same lambda reads the new
    // picture. Pixels are taken as 0xRRGGBB: 0xFF0000 gives (1, 0, 0).
    auto pixel = [&](int x, int y) {
        const unsigned long v = XGetPixel(image, x, y);
        return Color(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0);
    };
    EXPECT_EQ(pixel(160, 260), Color::red()) << "the square's centre is red on screen";
    const Point probes[] = { { 160, 260 }, { 10, 10 }, { 101, 201 }, { 230, 330 }, { 195, 625 }, { 380, 840 } };
    for (const Point& p : probes) {
        SCOPED_TRACE(toString(p));
        EXPECT_EQ(pixel(int(p.x), int(p.y)), headless->colorAt(p));
    }
    XDestroyImage(image);

    // Moved, the square is sent to the screen with the pixels it left, and nothing else.
    window->viewWithTag(1)->setFrame(Rect(150, 380, 120, 120));
    host->render();
    const int64_t damaged = host->compositor().lastFrameStats().damagedPixels;
    EXPECT_GT(damaged, 0);
    // The old and new squares are 14400 pixels each, 28800 together, and one box round both is 170
    // by 300, or 51000. The limit is 82290, so either way of tracking damage passes and a full
    // redraw of 329160 does not.
    EXPECT_LT(damaged, 390 * 844 / 4);
    image = XGetImage(display, info.info.x11.window, 0, 0, 390, 844, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    headless = HeadlessHost::render(*window, 1).releaseValue();
    // (160, 260) and (101, 201) lie where the square was, (210, 440) is its new centre and (149,
    // 379) is just outside its new corner.
    const Point after[] = { { 160, 260 }, { 210, 440 }, { 101, 201 }, { 149, 379 }, { 195, 625 }, { 380, 840 } };
    for (const Point& p : after) {
        SCOPED_TRACE(toString(p));
        EXPECT_EQ(pixel(int(p.x), int(p.y)), headless->colorAt(p));
    }
    EXPECT_EQ(pixel(210, 440), Color::red());
    EXPECT_EQ(pixel(160, 260), Color::white());
    XDestroyImage(image);
    XCloseDisplay(display);
    host.reset();
    Application::shared().reset();
}

namespace {

class TextTarget : public View {
public:
    static std::shared_ptr<TextTarget> create(const Rect& frame) { return make<TextTarget>(frame); }
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& text) override { value += text; }
    void deleteBackward() override { value.pop_back(); }
    std::string value;

protected:
    friend class View;
    TextTarget() = default;
};

// SDL copies the event into its queue, so a caller may change its variable and push it again, as
// the window events do.
void push(SDL_Event event)
{
    SDL_PushEvent(&event);
}

SDL_Event mouseButton(Uint32 type, int x, int y)
{
    SDL_Event e {};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

}

TEST(SdlHost, MouseWheelAndKeysBecomeFingersPinchesAndText)
{
    XServer server;
    const std::string problem = server.start();
    if (!problem.empty())
        GTEST_SKIP() << problem;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Application::shared().reset();
    auto window = tov::Window::create();
    auto target = TextTarget::create(window->bounds());
    window->addSubview(target);
    window->makeKeyAndVisible();
    Point translation;
    std::vector<double> scales;
    auto pan = PanGestureRecognizer::create([&](GestureRecognizer& r) { translation = static_cast<PanGestureRecognizer&>(r).translationInView(nullptr); });
    auto pinch = PinchGestureRecognizer::create([&](GestureRecognizer& r) { scales.push_back(static_cast<PinchGestureRecognizer&>(r).scale()); });
    target->addGestureRecognizer(pan);
    target->addGestureRecognizer(pinch);
    auto host = SdlHost::create(window, { "SdlHostTest", 1.0 }).releaseValue();
    auto pump = [&] { host->pumpOnce(0.01); };

    push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    push(mouseMotion(130, 100));
    push(mouseMotion(160, 100));
    push(mouseButton(SDL_MOUSEBUTTONUP, 160, 100));
    pump();
    EXPECT_EQ(translation, (Point { 60, 0 })) << "the mouse is one finger";

    // SDL's mouse events carry no modifier keys, so Ctrl is set as global state and must stay set
    // until pump has handled them.
    SDL_SetModState(KMOD_LCTRL);
    // The second finger mirrors the mouse through the window's centre, (195, 422). Fingers at x
    // 145 and 245 are 100 apart; at 95 and 295 they are 200 apart, hence a scale of 2.
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 145, 422));
    push(mouseMotion(95, 422));
    push(mouseButton(SDL_MOUSEBUTTONUP, 95, 422));
    pump();
    SDL_SetModState(KMOD_NONE);
    ASSERT_FALSE(scales.empty());
    EXPECT_DOUBLE_EQ(scales.back(), 2.0) << "Ctrl and a drag spread two mirrored fingers";

    scales.clear();
    SDL_Event wheel {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    push(wheel);
    pump();
    // Moves the run loop past the pause that ends a wheel pinch; until then the two fingers count
    // as still down.
    RunLoop::main().advance(0.3);
    pump();
    ASSERT_FALSE(scales.empty());
    EXPECT_NEAR(scales.back(), 1.21, 1e-9) << "two wheel steps pinch out by 1.1 twice";
    EXPECT_EQ(pinch->state(), GestureState::Possible) << "the wheel's fingers lifted after a pause";

    ASSERT_TRUE(target->becomeFirstResponder());
    SDL_Event text {};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "héllo");
    push(text);
    SDL_Event backspace {};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    push(backspace);
    pump();
    EXPECT_EQ(target->value, "héll");

    Application::shared().launch();
    SDL_Event focus {};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
    pump();
    EXPECT_EQ(Application::shared().state(), ApplicationState::Active);
    focus.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(focus);
    pump();
    EXPECT_EQ(Application::shared().state(), ApplicationState::Background);
    focus.window.event = SDL_WINDOWEVENT_CLOSE;
    push(focus);
    // Closing shows in the return value as well as in the state: false tells the caller's loop to
    // stop pumping.
    EXPECT_FALSE(host->pumpOnce(0.01));
    EXPECT_EQ(Application::shared().state(), ApplicationState::NotRunning);
    host.reset();
    Application::shared().reset();
}
