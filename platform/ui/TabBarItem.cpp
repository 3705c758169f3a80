/*
 * Holds what a tab shows and reports each setter's change through one handler; creation fills the
 * fields directly and reports nothing.
 */
#include "platform/ui/TabBarItem.h"

namespace tov {

std::shared_ptr<TabBarItem> TabBarItem::create(const std::string& title, std::shared_ptr<Image> image,
    std::shared_ptr<Image> selectedImage)
{
    std::shared_ptr<TabBarItem> item(new TabBarItem());
    item->m_title = title;
    item->m_image = std::move(image);
    item->m_selectedImage = std::move(selectedImage);
    return item;
}

void TabBarItem::setTitle(const std::string& title)
{
    // Setting an equal title stays silent; images and rendering mode report even when unchanged.
    if (title == m_title)
        return;
    m_title = title;
    changed();
}

void TabBarItem::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    changed();
}

void TabBarItem::setSelectedImage(std::shared_ptr<Image> image)
{
    m_selectedImage = std::move(image);
    changed();
}

void TabBarItem::setRenderingMode(ImageRenderingMode mode)
{
    m_renderingMode = mode;
    changed();
}

void TabBarItem::changed()
{
    if (m_changed) {
        // Runs a copy, because the handler may replace m_changed while it is still executing.
        auto handler = m_changed;
        handler();
    }
}

} // namespace tov
