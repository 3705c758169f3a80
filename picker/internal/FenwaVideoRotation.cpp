#include "picker/internal/FenwaVideoRotation.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/MediaConstants.h"

namespace FenwaVideoRotation {

int degreesForTransform(double a, double b, double c, double d)
{
    if (a == 0 && b == 1 && c == -1 && d == 0)
        return 90;
    if (a == 0 && b == -1 && c == 1 && d == 0)
        return 270;
    if (a == -1 && b == 0 && c == 0 && d == -1)
        return 180;
    return 0;
}

int degreesOfFirstVideoTrack(tov::Asset& asset)
{
    const auto tracks = asset.tracksWithMediaType(tov::MediaType::Video);
    if (tracks.empty() || !tracks.front())
        return 0;
    const auto& t = tracks.front()->preferredTransform;
    return degreesForTransform(t.a, t.b, t.c, t.d);
}

}
