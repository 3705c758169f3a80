#pragma once

// The simulated keyboard's manager: while a text field in a window is the first
// responder it shows a KeyboardView of the field's kind sliding up from the bottom
// of that window (over 0.25 s), and it hides it when no text field has the focus.
// Around each it posts the platform's notifications on the default centre, with
// the keyboard's begin and end frames (window coordinates) and the animation time
// in the user info, so that a screen can move out of the keyboard's way. Moving the
// focus from one field to another posts will-show again, without a hide.
// Main thread only; one shared instance. It holds the keyboard view (the window
// shows it) and the window weakly. Observers run synchronously inside the focus
// change, under the notification centre's re-entrancy rule.

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/TextInputTraits.h"

#include <memory>
#include <optional>
#include <string>

namespace tov {

class KeyboardView;
class View;
class Window;

class Keyboard {
public:
    static constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* kFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* kFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr double kAnimationDuration = 0.25;

    static Keyboard& shared();

    // Shows, changes or hides the keyboard for the window's first responder.
    void update(Window& window);
    bool isVisible() const { return m_visible; }
    // The keyboard's frame once shown, in window coordinates (empty when hidden).
    Rect frame() const;
    std::optional<KeyboardType> type() const;
    std::shared_ptr<KeyboardView> view() const { return m_view; }

    // A frame stored in a notification's user info (nullopt when it is missing).
    static std::optional<Rect> frameFromUserInfo(const Value::Dictionary& userInfo, const std::string& key = kFrameEndUserInfoKey);
    static Value valueForRect(const Rect& rect);

private:
    Keyboard() = default;
    void show(Window& window, KeyboardType type);
    void hide();
    void post(const char* name, const Rect& begin, const Rect& end);

    std::shared_ptr<KeyboardView> m_view;
    std::weak_ptr<View> m_window;
    bool m_visible { false };
    Rect m_frame;
};

} // namespace tov
