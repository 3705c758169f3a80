#pragma once

// A colour: red, green, blue and alpha in 0..1 (sRGB, not premultiplied), made from
// RGB, HSB (hue in 0..1) or a white level, or a pattern colour that tiles an image.
// Immutable value; copy freely between threads (a pattern colour shares its image).
// Components given outside 0..1 are clamped, as the phone platform's device colours are.

#include <cairo.h>
#include <memory>
#include <string>

namespace tov {

class Image;

class Color {
public:
    struct HSBA {
        double hue { 0 };
        double saturation { 0 };
        double brightness { 0 };
        double alpha { 0 };
    };
    struct RGBA {
        double red { 0 };
        double green { 0 };
        double blue { 0 };
        double alpha { 0 };
    };

    // Transparent black, as the platform's clear colour.
    Color() = default;
    Color(double red, double green, double blue, double alpha = 1.0);

    static Color fromRGBA(double red, double green, double blue, double alpha = 1.0);
    static Color fromWhite(double white, double alpha = 1.0);
    // Hue 0..1 (0 and 1 are both red), saturation and brightness 0..1.
    static Color fromHSB(double hue, double saturation, double brightness, double alpha = 1.0);
    // A colour that fills by tiling the image (in points, honouring its scale and
    // orientation); its components read as transparent black. A null image gives clear.
    static Color withPatternImage(std::shared_ptr<Image> image);

    static Color clear() { return {}; }
    static Color black() { return fromWhite(0); }
    static Color darkGray() { return fromWhite(1.0 / 3.0); }
    static Color gray() { return fromWhite(0.5); }
    static Color lightGray() { return fromWhite(2.0 / 3.0); }
    static Color white() { return fromWhite(1); }
    static Color red() { return { 1, 0, 0 }; }
    static Color green() { return { 0, 1, 0 }; }
    static Color blue() { return { 0, 0, 1 }; }
    static Color cyan() { return { 0, 1, 1 }; }
    static Color yellow() { return { 1, 1, 0 }; }
    static Color magenta() { return { 1, 0, 1 }; }
    static Color orange() { return { 1, 0.5, 0 }; }
    static Color purple() { return { 0.5, 0, 0.5 }; }
    static Color brown() { return { 0.6, 0.4, 0.2 }; }

    double redComponent() const { return m_red; }
    double greenComponent() const { return m_green; }
    double blueComponent() const { return m_blue; }
    double alphaComponent() const { return m_alpha; }
    RGBA rgba() const { return { m_red, m_green, m_blue, m_alpha }; }
    // Hue in 0..1 (0 for greys), saturation and brightness in 0..1.
    HSBA hsba() const;
    // The phone platform's getters: false (outputs untouched) for a pattern colour.
    // Any output pointer may be null.
    bool getRed(double* red, double* green, double* blue, double* alpha) const;
    bool getHue(double* hue, double* saturation, double* brightness, double* alpha) const;
    // White is the Rec. 601 luma of the components (exact for colours made from white).
    bool getWhite(double* white, double* alpha) const;

    Color withAlphaComponent(double alpha) const;

    bool isPattern() const { return m_patternImage != nullptr; }
    const std::shared_ptr<Image>& patternImage() const { return m_patternImage; }

    // Makes this colour the cairo source: a solid colour, or for a pattern colour the
    // repeating image with its pixels mapped onto points of the current user space.
    void setAsSource(cairo_t* cr) const;

    // Components equal exactly; pattern colours equal when they share the image.
    bool operator==(const Color& other) const;

    // "rgba(r, g, b, a)" with three decimals, or "pattern(w x h)", for test messages.
    std::string toString() const;

private:
    double m_red { 0 };
    double m_green { 0 };
    double m_blue { 0 };
    double m_alpha { 0 };
    std::shared_ptr<Image> m_patternImage;
};

} // namespace tov
