#pragma once

// A connected scene of the application that shows windows: its activation state
// (following the application's life cycle unless set), its interface orientation
// (changing it turns the scene's windows, which tell their controllers through
// viewWillTransitionToSize) and the windows it holds. The application keeps its
// connected scenes; a scene points to its windows weakly. Main thread only.

#include "platform/ui/Application.h"

#include <memory>
#include <vector>

namespace tov {

class Window;

enum class SceneActivationState { Unattached,
    ForegroundActive,
    ForegroundInactive,
    Background };

class WindowScene : public std::enable_shared_from_this<WindowScene> {
public:
    static std::shared_ptr<WindowScene> create();

    SceneActivationState activationState() const { return m_activationState; }
    void setActivationState(SceneActivationState state) { m_activationState = state; }

    InterfaceOrientation interfaceOrientation() const { return m_orientation; }
    // Turns every window of the scene to the orientation (portrait sizes are taller
    // than wide, landscape ones wider), over the platform's rotation time when animated.
    void setInterfaceOrientation(InterfaceOrientation orientation, bool animated = true);

    // The scene's live windows, in the order they joined.
    std::vector<std::shared_ptr<Window>> windows() const;
    // The scene's window that is the application's key window, else null.
    std::shared_ptr<Window> keyWindow() const;

    // Called by Window::setWindowScene.
    void addWindow(const std::shared_ptr<Window>& window);
    void removeWindow(const Window* window);

    // How long an animated rotation takes.
    static constexpr double kRotationDuration = 0.3;

private:
    WindowScene() = default;

    SceneActivationState m_activationState { SceneActivationState::Unattached };
    InterfaceOrientation m_orientation { InterfaceOrientation::Portrait };
    std::vector<std::weak_ptr<Window>> m_windows;
};

} // namespace tov
