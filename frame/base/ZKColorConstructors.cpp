/*
 * Builds colours from text, from byte components or from an image. Both text forms end in
 * colorWithHexRGBAlpha, which cleans the text, cuts it into three pairs and hands the numbers to
 * the component constructor, where the division by 255 happens. The pattern constructor stands
 * apart and can fail.
 */
#include "frame/base/ZKColorConstructors.h"

#include "frame/base/ZKNumberHex.h"
#include "frame/base/ZKTextTrimming.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <string>

namespace ZKColorConstructors {

tov::Color colorWithHexRGBAlpha(std::string_view text, double alpha)
{
    std::string digits(ZKTextTrimming::trimWhitespaceAndNewlines(text));
    for (auto& c : digits) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    // "0x0B61FF" arrives here as "0X0B61FF" and leaves as "0B61FF", giving 11, 97 and 255. A short
    // "#FFF" keeps its sign and ends as the clear colour.
    if (digits.size() >= 6) {
        if (digits.starts_with("0X"))
            digits.erase(0, 2);
        if (digits.starts_with("#"))
            digits.erase(0, 1);
    }
    if (digits.size() != 6)
        return tov::Color::clear();
    // Each pair is read as a hexadecimal scan reads it: "G1" gives 0, "1G" gives 1.
    auto component = [&](size_t offset) { return static_cast<int>(ZKNumberHex::numberWithHex(std::string_view(digits).substr(offset, 2))); };
    return colorWithRed255Green255Blue255Alpha(component(0), component(2), component(4), alpha);
}

tov::Color colorWithHexRGB(std::string_view text)
{
    return colorWithHexRGBAlpha(text, 1.0);
}

tov::Color colorWithRed255Green255Blue255Alpha(int red, int green, int blue, double alpha)
{
    return tov::Color(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

tov::ErrorOr<tov::Color> colorForImageForSize(const std::shared_ptr<tov::Image>& image, tov::Size sizeInPoints)
{
    auto context = TRY(tov::BitmapContext::create(sizeInPoints, 1.0, false));
    // Without an image the bitmap stays as created and still becomes the pattern.
    if (image)
        context->drawImage(*image, tov::Rect({ 0, 0 }, image->size()));
    return tov::Color::withPatternImage(context->makeImage());
}

}
