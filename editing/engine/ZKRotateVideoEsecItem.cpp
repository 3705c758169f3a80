/*
 * Derives the geometry of a clip turned by currRotation from its first video track. The stored
 * track is never altered: size, offset, angle and orientation code are computed anew on each call,
 * so they follow a change of currRotation at once. The layer transform is built from the
 * orientation code, which already combines the track's own turn with the extra one.
 */
#include "editing/engine/ZKRotateVideoEsecItem.h"

#include "editing/engine/ZKOrientationEsecTool.h"
#include "platform/foundation/Log.h"
#include "platform/media/VideoOrientation.h"

#include <cmath>

using namespace tov;

std::shared_ptr<ZKRotateVideoEsecItem> ZKRotateVideoEsecItem::videoItemWithURL(const std::string& url)
{
    return std::shared_ptr<ZKRotateVideoEsecItem>(new ZKRotateVideoEsecItem(url));
}

bool ZKRotateVideoEsecItem::isKindOfMyClass(const ZKMediaEsecItem& other) const { return dynamic_cast<const ZKRotateVideoEsecItem*>(&other); }

void ZKRotateVideoEsecItem::changeToCompressVideoNextRotateOnClockwise() { currRotation = currRotation < 3 ? currRotation + 1 : 0; }

// Two quarter turns cancel in their effect on the sides. A 1920x1080 track stored with a 90 degree
// turn shows as 1080x1920 at currRotation 0 or 2 and as 1920x1080 at 1 or 3.
Size ZKRotateVideoEsecItem::naturalSizeAfterCompressVideoCurrentRotaion() const
{
    auto track = firstVideoTrack();
    if (!track)
        return {};
    Size stored = track->naturalSize;
    auto degrees = VideoOrientation::quarterTurnDegrees(track->preferredTransform);
    bool quarterTurn = degrees == 90 || degrees == 270;
    Size swapped { stored.height, stored.width };
    switch (currRotation) {
    case 0:
    case 2:
        return quarterTurn ? swapped : stored;
    case 1:
    case 3:
        return quarterTurn ? stored : swapped;
    default:
        return {};
    }
}

// The shift that brings the picture back to the origin after turning about it. An upright
// 1920x1080 picture needs (1080, 0) after one turn, (1920, 1080) after two and (0, 1920) after
// three.
Point ZKRotateVideoEsecItem::offsetForCurrentCompressVideoRotation() const
{
    Size upright = naturalSize();
    switch (currRotation) {
    case 1:
        return { upright.height, 0 };
    case 2:
        return { upright.width, upright.height };
    case 3:
        return { 0, upright.width };
    default:
        return { 0, 0 };
    }
}

double ZKRotateVideoEsecItem::angleCurrentCompressVideoRotation() const
{
    switch (currRotation) {
    case 1:
        return M_PI_2;
    case 2:
        return M_PI;
    case 3:
        return 3 * M_PI_2;
    default:
        return 0;
    }
}

int ZKRotateVideoEsecItem::videoOrientationForAfterCurrentRotaion() const
{
    auto track = firstVideoTrack();
    if (!track)
        return 99;
    // With 3 for upright, one extra turn gives (3 + 1) % 4 = 0, the quarter turn; code 0 with
    // three extra turns comes back to 3.
    int code = ZKOrientationEsecTool::videoOrientationWithCompressVideoAssetTrack(track);
    if (currRotation == 0)
        return code;
    // Codes count quarter turns from "turned 90°"; an unsupported code's low bits make it 3 (upright).
    return int(((unsigned(code) & 3u) + currRotation) % 4u);
}

AffineTransform ZKRotateVideoEsecItem::finalTrasformForAfterCompressVideoCurrentRotaion() const
{
    int code = videoOrientationForAfterCurrentRotaion();
    // This return also covers a missing track, which yields 99, so the track dereferenced below
    // exists.
    if (code == 99)
        return AffineTransform::identity();
    logLine(" --- 视频转向 -- " + std::to_string(code));
    return ZKOrientationEsecTool::uprightTransformForOrientationCode(code, firstVideoTrack()->naturalSize);
}
