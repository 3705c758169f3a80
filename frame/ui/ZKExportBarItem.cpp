/*
 * Makes a bar button from the image named by kImageName and passes it the caller's style, with the
 * action moved in.
 */
#include "frame/ui/ZKExportBarItem.h"

#include "platform/ui/ImageResources.h"

namespace ZKExportBarItem {

std::shared_ptr<tov::BarButtonItem> create(tov::BarButtonItemStyle style, tov::BarButtonItem::Action action)
{
    auto item = tov::BarButtonItem::createWithImage(tov::ImageResources::named(kImageName), style, std::move(action));
    item->setImageRenderingMode(tov::ImageRenderingMode::AlwaysOriginal);
    return item;
}

}
