#include "platform/ui/ViewController.h"

#include "platform/ui/Screen.h"

namespace tov {

std::shared_ptr<ViewController> ViewController::create()
{
    return std::shared_ptr<ViewController>(new ViewController());
}

std::shared_ptr<View> ViewController::view()
{
    if (!m_view) {
        loadView();
        if (!m_view)
            m_view = View::create(Screen::main().bounds());
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView()
{
    m_view = View::create(Screen::main().bounds());
}

} // namespace tov
