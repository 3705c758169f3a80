/*
 * Holds at most one cairo surface at a time and keeps the shared cache's byte count in step with
 * it: counted in when a surface arrives, counted out when it goes back to the cache.
 */
#include "platform/ui/BackingStore.h"

#include "platform/ui/BackingStoreCache.h"

namespace tov {

BackingStore::BackingStore()
{
    BackingStoreCache::shared().attach(this);
}

BackingStore::~BackingStore()
{
    release();
    BackingStoreCache::shared().detach(this);
}

cairo_surface_t* BackingStore::allocate(cairo_format_t format, int width, int height)
{
    if (m_surface && cairo_image_surface_get_format(m_surface) == format && cairo_image_surface_get_width(m_surface) == width
        && cairo_image_surface_get_height(m_surface) == height) {
        // Drawn again at the same size: the same pixels, cleared.
        BackingStoreCache::clear(m_surface);
        // This surface was counted in when it arrived, so it isn't counted again. The valid flag
        // and its neighbours keep their values here, unlike on the release path.
        return m_surface;
    }
    release();
    m_surface = BackingStoreCache::shared().take(format, width, height);
    if (m_surface)
        BackingStoreCache::shared().countIn(bytes());
    return m_surface;
}

void BackingStore::adopt(cairo_surface_t* surface)
{
    release();
    m_surface = surface;
    if (m_surface)
        BackingStoreCache::shared().countIn(bytes());
}

void BackingStore::release()
{
    valid = false;
    drewContent = false;
    drawnEachFrame = false;
    opaqueRect.reset();
    if (!m_surface)
        return;
    // bytes() reads the surface, so the count has to come off before the surface is handed back.
    BackingStoreCache::shared().countOut(bytes());
    BackingStoreCache::shared().giveBack(m_surface);
    m_surface = nullptr;
}

size_t BackingStore::bytes() const
{
    return m_surface ? BackingStoreCache::bytesOf(m_surface) : 0;
}

} // namespace tov
