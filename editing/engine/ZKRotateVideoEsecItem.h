#pragma once

// A video clip turned by extra quarter turns clockwise (currRotation, 0 to 3) on top
// of its own orientation: the size, offset, angle, orientation code and layer
// transform of the turned picture. Main thread; the values read the first video
// track, which preparation has loaded.

#include "editing/engine/ZKVideoEsecItem.h"
#include "platform/graphics/AffineTransform.h"

class ZKRotateVideoEsecItem : public ZKVideoEsecItem {
public:
    static std::shared_ptr<ZKRotateVideoEsecItem> videoItemWithURL(const std::string& url);

    unsigned currRotation { 0 };
    void setCurrRotation(unsigned rotation) { currRotation = rotation; }
    // 0 → 1 → 2 → 3 → 0.
    void changeToCompressVideoNextRotateOnClockwise();

    // (0, 0) for a rotation above 3.
    tov::Size naturalSizeAfterCompressVideoCurrentRotaion() const;
    tov::Point offsetForCurrentCompressVideoRotation() const;
    double angleCurrentCompressVideoRotation() const;
    // The orientation code (0 quarter turn, 1 half, 2 quarter back, 3 upright) of the
    // track turned further by currRotation; 99 without a video track.
    int videoOrientationForAfterCurrentRotaion() const;
    // The upright transform of that code for the stored picture; the identity for 99.
    tov::AffineTransform finalTrasformForAfterCompressVideoCurrentRotaion() const;

protected:
    using ZKVideoEsecItem::ZKVideoEsecItem;
    bool isKindOfMyClass(const ZKMediaEsecItem& other) const override;
};
