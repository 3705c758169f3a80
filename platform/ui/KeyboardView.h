#pragma once

// The simulated on-screen keyboard: a grey panel of keys for the keyboard kind (a
// 3 x 4 number pad, or letter rows with space, delete and return). A tapped key is
// typed into the window's first responder, exactly as a desktop key would be.
// Main thread only; the Keyboard puts it into a window and holds it.

#include "platform/ui/TextInputTraits.h"
#include "platform/ui/View.h"

namespace tov {

class KeyboardView : public View {
public:
    static std::shared_ptr<KeyboardView> create(KeyboardType type);
    std::string className() const override { return "KeyboardView"; }

    KeyboardType type() const { return m_type; }
    void setType(KeyboardType type);
    // The keyboard's height for a kind, without the safe area below it.
    static double heightForType(KeyboardType type);
    // Space left free at the bottom (the window's safe area).
    double bottomInset { 0 };

    void layoutSubviews() override;

protected:
    friend class View;
    explicit KeyboardView(KeyboardType type);

private:
    void buildKeys();
    void keyTapped(const std::string& key);

    KeyboardType m_type;
    // Rows of keys, top to bottom.
    std::vector<std::vector<std::shared_ptr<View>>> m_rows;
};

} // namespace tov
