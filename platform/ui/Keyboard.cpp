/*
 * Moves one keyboard view in and out of windows as the first responder changes. update picks show
 * or hide; both record the new state, post the "will" notification, animate, and post the "did"
 * notification when the animation ends. Since a later call can overtake a running animation, each
 * completion checks the state again before it acts. The view is kept after hiding and reused.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace tov {

Keyboard& Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

Value Keyboard::valueForRect(const Rect& rect)
{
    return Value(Value::Dictionary { { "x", rect.minX() }, { "y", rect.minY() }, { "width", rect.width() }, { "height", rect.height() } });
}

std::optional<Rect> Keyboard::frameFromUserInfo(const Value::Dictionary& userInfo, const std::string& key)
{
    auto it = userInfo.find(key);
    if (it == userInfo.end() || !it->second.isDictionary())
        return std::nullopt;
    const Value& v = it->second;
    return Rect(v["x"].toDouble(), v["y"].toDouble(), v["width"].toDouble(), v["height"].toDouble());
}

Rect Keyboard::frame() const
{
    return m_visible ? m_frame : Rect();
}

std::optional<KeyboardType> Keyboard::type() const
{
    if (!m_visible || !m_view)
        return std::nullopt;
    return m_view->type();
}

void Keyboard::update(Window& window)
{
    auto field = std::dynamic_pointer_cast<TextField>(window.firstResponder());
    if (field) {
        show(window, field->keyboardType);
        return;
    }
    // Only the window that shows the keyboard may hide it, so another window without a focused
    // field leaves it alone.
    if (m_visible && m_window.lock().get() == &window)
        hide();
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end)
{
    Value::Dictionary info { { kFrameBeginUserInfoKey, valueForRect(begin) }, { kFrameEndUserInfoKey, valueForRect(end) },
        { kAnimationDurationUserInfoKey, kAnimationDuration } };
    NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, std::move(info));
}

void Keyboard::show(Window& window, KeyboardType type)
{
    auto current = m_window.lock();
    if (m_visible && current && current.get() != &window) {
        // The focus went to another window: the old keyboard goes at once.
        if (m_view)
            m_view->removeFromSuperview();
        m_visible = false;
    }
    const Rect b = window.bounds();
    const double bottom = window.windowSafeAreaInsets().bottom;
    const double height = KeyboardView::heightForType(type) + bottom;
    // Letters in a window 800 points high with a safe area of 34 give a height of 294: the slide
    // ends at y 506 and begins at y 800, or at the present frame when the keyboard is already up.
    const Rect end(0, b.height() - height, b.width(), height);
    const Rect begin = m_visible ? m_frame : Rect(0, b.height(), b.width(), height);
    if (!m_view)
        m_view = KeyboardView::create(type);
    m_view->setType(type);
    m_view->bottomInset = bottom;
    m_window = window.weak_from_this();
    if (m_view->superview().get() != &window) {
        ViewAnimation::performWithoutAnimation([&] { m_view->setFrame(begin); });
        window.addSubview(m_view);
    } else {
        window.bringSubviewToFront(m_view.get());
    }
    // Set before posting, because observers run synchronously and may ask for frame().
    m_visible = true;
    m_frame = end;
    post(kWillShowNotification, begin, end);
    std::weak_ptr<View> weakView = m_view;
    ViewAnimation::animate(
        kAnimationDuration, [&] { m_view->setFrame(end); m_view->layoutIfNeeded(); },
        [this, begin, end](bool) {
            // Nothing is posted if the keyboard was hidden or given another frame during the
            // slide.
            if (m_visible && m_frame == end)
                post(kDidShowNotification, begin, end);
        });
}

void Keyboard::hide()
{
    if (!m_visible || !m_view)
        return;
    const Rect begin = m_frame;
    const Rect end = begin.offsetBy(0, begin.height());
    m_visible = false;
    post(kWillHideNotification, begin, end);
    ViewAnimation::animate(
        kAnimationDuration, [&] { m_view->setFrame(end); },
        [this, begin, end](bool) {
            // The keyboard was shown again while sliding out: the view is in use and must stay in
            // its window.
            if (m_visible)
                return;
            if (m_view)
                m_view->removeFromSuperview();
            post(kDidHideNotification, begin, end);
        });
}

} // namespace tov
