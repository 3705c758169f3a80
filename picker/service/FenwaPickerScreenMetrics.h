#pragma once

// The sizes every thumbnail and display request is worked out from: the reference
// width (the screen's, or half the photo width the grid set), the service's drawing
// scale (2, or 1.5 on tablets), the screen's own pixels per point, and the square
// thumbnail the grid's column count gives. One process-wide set (shared()) serves the
// app; tests make their own. Any thread: the values sit behind a mutex.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <mutex>

class FenwaPickerScreenMetrics {
public:
    // Screens wider than this (points) are tablets, whose thumbnails are drawn at 1.5
    // pixels per point.
    static constexpr double kTabletScreenWidth = 700;

    static FenwaPickerScreenMetrics& shared();

    double referenceWidth() const;
    double scale() const;
    double pixelScale() const;
    tov::Size thumbnailSize() const;

    // Reference width = the screen's width; scale 2, or 1.5 on screens wider than
    // kTabletScreenWidth; the pixel scale as given (2 when the device gives none).
    void configure(double screenWidth, double devicePixelScale);
    void setReferenceWidth(double width);
    // Ignored unless positive.
    void setPixelScale(double scale);
    // The square thumbnail of a grid of this many columns across the screen, at the
    // scale; no columns means no grid to size and the last thumbnail size stays.
    void setColumnCount(int64_t columns, double screenWidth);

    // The pixel size a display request of photoWidth points asks for: for widths below
    // both the reference width and the preview's maximum, the square thumbnail, or the
    // width's own pixels at the pixel scale when those are more; otherwise the width
    // at the scale in the asset's aspect, panoramas wider and strips narrower.
    tov::Size targetSizeForPhotoWidth(double photoWidth, int64_t assetPixelWidth, int64_t assetPixelHeight,
        double photoPreviewMaxWidth) const;
    // The width asked for when the caller gives none: the reference width, capped by
    // the preview's maximum when there is one.
    double defaultPhotoWidth(double photoPreviewMaxWidth) const;

private:
    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    double m_referenceWidth { 0 };
    double m_scale { 2 };
    double m_pixelScale { 2 };
    tov::Size m_thumbnailSize;
};
