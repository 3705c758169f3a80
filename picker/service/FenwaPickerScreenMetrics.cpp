#include "picker/service/FenwaPickerScreenMetrics.h"

#include <cmath>

namespace {

// The grid's outer margins (12 points in all) and the gap at each cell (4 points).
constexpr double kGridMargins = 12;
constexpr double kCellGap = 4;
// Panoramas wider than this aspect are asked at their full aspect; strips taller than
// the inverse are asked at half width, so neither comes back a sliver.
constexpr double kWideAspect = 1.8;
constexpr double kTallAspect = 0.2;

}

FenwaPickerScreenMetrics& FenwaPickerScreenMetrics::shared()
{
    static FenwaPickerScreenMetrics metrics;
    return metrics;
}

double FenwaPickerScreenMetrics::referenceWidth() const
{
    std::lock_guard lock(m_mutex);
    return m_referenceWidth;
}

double FenwaPickerScreenMetrics::scale() const
{
    std::lock_guard lock(m_mutex);
    return m_scale;
}

double FenwaPickerScreenMetrics::pixelScale() const
{
    std::lock_guard lock(m_mutex);
    return m_pixelScale;
}

tov::Size FenwaPickerScreenMetrics::thumbnailSize() const
{
    std::lock_guard lock(m_mutex);
    return m_thumbnailSize;
}

void FenwaPickerScreenMetrics::configure(double screenWidth, double devicePixelScale)
{
    std::lock_guard lock(m_mutex);
    m_referenceWidth = screenWidth;
    m_scale = screenWidth > kTabletScreenWidth ? 1.5 : 2.0;
    m_pixelScale = devicePixelScale > 0 ? devicePixelScale : 2.0;
}

void FenwaPickerScreenMetrics::setReferenceWidth(double width)
{
    std::lock_guard lock(m_mutex);
    m_referenceWidth = width;
}

void FenwaPickerScreenMetrics::setPixelScale(double scale)
{
    if (!(scale > 0))
        return;
    std::lock_guard lock(m_mutex);
    m_pixelScale = scale;
}

void FenwaPickerScreenMetrics::setColumnCount(int64_t columns, double screenWidth)
{
    if (columns <= 0)
        return;
    std::lock_guard lock(m_mutex);
    const double side = m_scale * ((screenWidth - kGridMargins) / static_cast<double>(columns) - kCellGap);
    m_thumbnailSize = { side, side };
}

tov::Size FenwaPickerScreenMetrics::targetSizeForPhotoWidth(double photoWidth, int64_t assetPixelWidth, int64_t assetPixelHeight,
    double photoPreviewMaxWidth) const
{
    double referenceWidth = 0;
    double scale = 0;
    double pixelScale = 0;
    tov::Size thumbnail;
    {
        std::lock_guard lock(m_mutex);
        referenceWidth = m_referenceWidth;
        scale = m_scale;
        pixelScale = m_pixelScale;
        thumbnail = m_thumbnailSize;
    }
    if (photoWidth < referenceWidth && photoWidth < photoPreviewMaxWidth) {
        // The shared thumbnail is sized at the service's scale (2); a denser screen
        // would show it enlarged and blurred, so a request never gets fewer pixels
        // than its own width covers on this screen.
        const double side = std::ceil(photoWidth * pixelScale);
        return side > thumbnail.width ? tov::Size { side, side } : thumbnail;
    }
    const double aspect = assetPixelHeight > 0 ? static_cast<double>(assetPixelWidth) / static_cast<double>(assetPixelHeight) : 1.0;
    double width = scale * photoWidth;
    if (aspect > kWideAspect)
        width *= aspect;
    if (aspect < kTallAspect)
        width *= 0.5;
    const double height = aspect > 0 ? width / aspect : width;
    return { width, height };
}

double FenwaPickerScreenMetrics::defaultPhotoWidth(double photoPreviewMaxWidth) const
{
    const double reference = referenceWidth();
    return (reference > photoPreviewMaxWidth && photoPreviewMaxWidth > 0) ? photoPreviewMaxWidth : reference;
}
