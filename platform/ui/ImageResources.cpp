/*
 * Finds images by name in a resource folder and keeps the loaded ones for reuse. A lookup goes
 * from the cache to bitmap files at the best matching scale, and then to an SVG drawn at the
 * requested scale. The folder is the one set by code or, failing that, the one in an environment
 * variable. Only successful loads are cached, so a missing image is searched for again on each
 * request.
 */
#include "platform/ui/ImageResources.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <librsvg/rsvg.h>
#include <map>

namespace tov {

namespace {

std::optional<std::string>& rootSetting()
{
    static std::optional<std::string> root;
    return root;
}

std::map<std::pair<std::string, double>, std::shared_ptr<Image>>& cache()
{
    static std::map<std::pair<std::string, double>, std::shared_ptr<Image>> images;
    return images;
}

bool isFile(const std::filesystem::path& p)
{
    // The error_code overload does not throw for file system errors; a path that cannot be
    // examined counts as no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}

void ImageResources::setResourceRoot(std::optional<std::string> path)
{
    rootSetting() = std::move(path);
    // Cache keys do not contain the folder, so images from the previous root would otherwise still
    // be returned.
    clearCache();
}

std::optional<std::string> ImageResources::resourceRoot()
{
    if (rootSetting())
        return rootSetting();
    if (const char* env = std::getenv("TOVANIQUE_RESOURCES"); env && *env)
        return std::string(env);
    return std::nullopt;
}

void ImageResources::clearCache()
{
    cache().clear();
}

std::shared_ptr<Image> ImageResources::named(std::string_view requested, double scale)
{
    if (scale <= 0)
        scale = Screen::main().scale();
    const auto root = resourceRoot();
    std::string name(requested);
    // Only plain names directly inside the folder are accepted; with no root set there is nowhere
    // to look.
    if (!root || name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return nullptr;
    // The key is the name as requested, before parsing, with the exact scale, so "icon" and
    // "icon.png" have separate entries.
    const auto key = std::make_pair(name, scale);
    if (auto it = cache().find(key); it != cache().end())
        return it->second;

    std::string base = name;
    std::string extension;
    if (const auto dot = name.rfind('.'); dot != std::string::npos) {
        const std::string ext = name.substr(dot + 1);
        // Any other ending stays part of the name: "icon.v2" is looked up as "icon.v2.png" and so
        // on.
        if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "svg") {
            base = name.substr(0, dot);
            extension = ext;
        }
    }
    // "icon@2x" asks for that file itself.
    int fixedScale = 0;
    // The length check leaves at least one character before the suffix. "icon@2x" becomes base
    // "icon" with fixed scale 2, and no other bitmap scale is tried.
    if (base.size() > 3 && base[base.size() - 3] == '@' && base.back() == 'x' && (base[base.size() - 2] == '2' || base[base.size() - 2] == '3')) {
        fixedScale = base[base.size() - 2] - '0';
        base.resize(base.size() - 3);
    }
    // Nearest scale first, then larger ones, then smaller, so that an image is shrunk rather than
    // enlarged where possible: 2 gives 2, 3, 1 and 1 gives 1, 2, 3. A scale of 1.5 rounds to 2.
    const int wanted = static_cast<int>(std::lround(std::clamp(scale, 1.0, 3.0)));
    std::vector<int> scales;
    if (fixedScale)
        scales = { fixedScale };
    else {
        scales.push_back(wanted);
        for (int s = wanted + 1; s <= 3; ++s)
            scales.push_back(s);
        for (int s = wanted - 1; s >= 1; --s)
            scales.push_back(s);
    }
    const std::filesystem::path folder(*root);
    std::shared_ptr<Image> image;
    // Format outranks scale: a png at any listed scale is taken before a jpg at the wanted one. A
    // file that fails to decode is passed over and the search goes on.
    for (const char* ext : { "png", "jpg", "jpeg" }) {
        if (!extension.empty() && extension != ext)
            continue;
        for (int s : scales) {
            const std::string file = base + (s == 1 ? "" : "@" + std::to_string(s) + "x") + "." + ext;
            if (!isFile(folder / file))
                continue;
            auto decoded = Image::fromFile((folder / file).string(), s);
            if (!decoded.isError()) {
                image = decoded.releaseValue();
                break;
            }
        }
        if (image)
            break;
    }
    if (!image && (extension.empty() || extension == "svg") && isFile(folder / (base + ".svg"))) {
        // Uses the scale as requested, not the rounded one, since vector art can be drawn at 1.5
        // directly.
        auto rendered = loadSVG((folder / (base + ".svg")).string(), scale);
        if (!rendered.isError())
            image = rendered.releaseValue();
    }
    if (image)
        cache()[key] = image;
    return image;
}

// Draws the document into a new bitmap of its size in points times the scale. The handle is
// released on every path after it has been opened.
ErrorOr<std::shared_ptr<Image>> ImageResources::loadSVG(const std::string& path, double scale)
{
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        std::string message = error ? error->message : "unreadable SVG";
        if (error)
            g_error_free(error);
        return Error::make("TOVImageErrorDomain", 2, "The SVG image could not be read: " + message);
    }
    gdouble width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) || width <= 0 || height <= 0) {
        // No absolute size: fall back to the view box.
        RsvgRectangle ink {}, logical {};
        // A null id asks for the geometry of the whole document. If the call fails, the zeroed
        // rectangle stays and the size check below rejects it.
        rsvg_handle_get_geometry_for_element(handle, nullptr, &ink, &logical, nullptr);
        width = logical.width;
        height = logical.height;
    }
    // Checked before the surface is created, so an oversized document never leads to a huge
    // allocation.
    if (width <= 0 || height <= 0 || width * scale > kMaxImageSide || height * scale > kMaxImageSide) {
        g_object_unref(handle);
        return Error::make("TOVImageErrorDomain", 3, "The SVG image has no usable size.");
    }
    // Rounded up so that a partial pixel at the edge is kept: 10.2 points at scale 2 is 20.4 and
    // becomes 21 pixels.
    const int pw = static_cast<int>(std::ceil(width * scale));
    const int ph = static_cast<int>(std::ceil(height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // The viewport is in unscaled units because the cairo context already carries the scale.
    const RsvgRectangle viewport { 0, 0, width, height };
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        if (error)
            g_error_free(error);
        cairo_surface_destroy(surface);
        return Error::make("TOVImageErrorDomain", 2, "The SVG image could not be drawn.");
    }
    return Image::adoptSurface(surface, scale);
}

} // namespace tov
