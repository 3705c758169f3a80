#pragma once

// The controller of one screen's view: creates the view on first use (loadView, then
// viewDidLoad) and hears when it appears and disappears. This is the slot the window
// and the hosts need; navigation, tab bars and presentation build on it.
// Main thread only; whoever presents the controller holds it.

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace tov {

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    static std::shared_ptr<ViewController> create();
    virtual ~ViewController() = default;

    // Loads the view first if needed.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view) { m_view = std::move(view); }

    std::string title;

    // The default makes a plain view the size of the main screen.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool) { }
    virtual void viewDidAppear(bool) { }
    virtual void viewWillDisappear(bool) { }
    virtual void viewDidDisappear(bool) { }

protected:
    ViewController() = default;

private:
    std::shared_ptr<View> m_view;
};

} // namespace tov
