#pragma once

// One thing handed to the share sheet: a file (by path), an image, a text or a link.
// Plain value.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace tov {

struct ActivityItem {
    enum class Kind { FileURL,
        Image,
        Text,
        URL };

    static ActivityItem fileURL(std::string path) { return { Kind::FileURL, std::move(path), nullptr }; }
    static ActivityItem text(std::string text) { return { Kind::Text, std::move(text), nullptr }; }
    static ActivityItem url(std::string link) { return { Kind::URL, std::move(link), nullptr }; }
    static ActivityItem image(std::shared_ptr<Image> image) { return { Kind::Image, {}, std::move(image) }; }

    Kind kind { Kind::Text };
    // The path, the text or the link.
    std::string string;
    std::shared_ptr<Image> imageValue;
};

} // namespace tov
