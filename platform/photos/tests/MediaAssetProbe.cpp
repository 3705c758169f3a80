/*
 * Loads the asset before reading its duration; a null asset also gives -1.
 */
#include "MediaAssetProbe.h"

#include "platform/media/Asset.h"

namespace tov::test {

double mediaAssetDuration(const std::shared_ptr<Asset>& asset)
{
    if (!asset || asset->load().isError())
        return -1;
    return asset->duration().seconds();
}

} // namespace tov::test
