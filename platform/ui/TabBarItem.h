#pragma once

// One tab of a tab bar: a title, an image and an image for the selected state,
// drawn tinted (the bar's colours) or in their own colours, and a tag. The tab bar
// that shows the item hears its changes through one change handler, called after
// each change (the handler may change the item again). Main thread only; each view
// controller holds its item.

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

#include <functional>
#include <memory>
#include <string>

namespace tov {

class TabBarItem : public std::enable_shared_from_this<TabBarItem> {
public:
    static std::shared_ptr<TabBarItem> create(const std::string& title = {}, std::shared_ptr<Image> image = nullptr,
        std::shared_ptr<Image> selectedImage = nullptr);

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    // Null: the image, tinted as selected.
    const std::shared_ptr<Image>& selectedImage() const { return m_selectedImage; }
    void setSelectedImage(std::shared_ptr<Image> image);
    // Automatic tints both images with the bar's colours; AlwaysOriginal keeps theirs.
    ImageRenderingMode renderingMode() const { return m_renderingMode; }
    void setRenderingMode(ImageRenderingMode mode);
    int tag { 0 };
    std::string accessibilityIdentifier;

    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    TabBarItem() = default;
    void changed();

    std::string m_title;
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_selectedImage;
    ImageRenderingMode m_renderingMode { ImageRenderingMode::Automatic };
    std::function<void()> m_changed;
};

} // namespace tov
