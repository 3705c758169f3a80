#include "compression/engine/ZKAssetEmslModel.h"

#include <cstdio>

std::shared_ptr<ZKAssetEmslModel> ZKAssetEmslModel::create()
{
    return std::shared_ptr<ZKAssetEmslModel>(new ZKAssetEmslModel);
}

namespace {

// The platform's usual text form of a size: "{1080, 1920}".
std::string sizeText(tov::Size size)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "{%g, %g}", size.width, size.height);
    return buffer;
}

} // namespace

std::string ZKAssetEmslModel::description() const
{
    return "_beforeVideoSize: " + sizeText(beforeVideoSize)
        + ", _beforeBitRate: " + std::to_string(beforeBitRate)
        + ", _beforeVideoFileSize: " + std::to_string(beforeVideoFileSize)
        + ", _afterVideoSize: " + sizeText(afterVideoSize)
        + ", _afterBitRate: " + std::to_string(afterBitRate)
        + ", _afterVideoFileSize: " + std::to_string(afterVideoFileSize);
}
