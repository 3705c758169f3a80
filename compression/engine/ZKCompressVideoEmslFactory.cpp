/*
 * Builds the four advanced parameters from the first model's source values. The order matters,
 * because the bit-rate recommendation is computed from the recommended resolution and frame rate,
 * so those two load first. A later reload repeats only the bit-rate step, again against those
 * recommendations and not against what the user has selected since.
 */
#include "compression/engine/ZKCompressVideoEmslFactory.h"

#include "platform/foundation/MainThread.h"

#include <cassert>

std::shared_ptr<ZKCompressVideoEmslFactory> ZKCompressVideoEmslFactory::create()
{
    return std::shared_ptr<ZKCompressVideoEmslFactory>(new ZKCompressVideoEmslFactory);
}

void ZKCompressVideoEmslFactory::initRecommendParameter()
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoEmslFactory::initRecommendParameter");
    assert(firstAssetModel && "ZKCompressVideoEmslFactory: set firstAssetModel before initRecommendParameter");
    auto resolution = ZKCompressVideoResolutionEmslParameter::create();
    resolution->loadCommonRecommandValuesWith(firstAssetModel->beforeVideoSize);

    // The frame-rate list has no Original row, so this source value is never offered.
    auto frameRate = ZKCompressVideoFrameRateEmslParameter::create();
    frameRate->loadCommonRecommandValuesWith("25");

    // The model's rate is divided by 1000 in integers, so 1999999 becomes "1999". The object is
    // new, so no earlier recommendation can carry over into it.
    auto bitRate = ZKCompressVideoBitRateEmslParameter::create();
    bitRate->loadCommonRecommandValuesWithVideoResolutionFrameRate(std::to_string(firstAssetModel->beforeBitRate / 1000),
        resolution->recommendedValue.value_or(""), frameRate->recommendedValue.value_or(""));

    auto format = ZKCompressVideoOutputFormatParameter::create();
    format->loadRecommendedOutputFormatOptions();

    // The members are replaced only after all four are loaded. A page that still holds an old
    // parameter keeps that object and no longer affects this set.
    resolutionParameter = std::move(resolution);
    frameRateParameter = std::move(frameRate);
    bitRateParameter = std::move(bitRate);
    formatParameter = std::move(format);
}

void ZKCompressVideoEmslFactory::reloadSourceBitRate()
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoEmslFactory::reloadSourceBitRate");
    if (!firstAssetModel || !bitRateParameter || !resolutionParameter || !frameRateParameter)
        return;
    // The reload also resets the selected bit rate to the recommendation, so a choice made before
    // it is lost.
    bitRateParameter->loadCommonRecommandValuesWithVideoResolutionFrameRate(std::to_string(firstAssetModel->beforeBitRate / 1000),
        resolutionParameter->recommendedValue.value_or(""), frameRateParameter->recommendedValue.value_or(""));
}

std::string ZKCompressVideoEmslFactory::videoCodecTypeToString() const
{
    // Any value other than 1 reads as H.264.
    return videoCodecType == 1 ? "H.265(HEVC)" : "H.264(AVC)";
}
