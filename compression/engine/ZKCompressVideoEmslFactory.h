#pragma once

// The parameter set of one compress screen (and of the speed-change screen): the
// mode, the model whose source values seed the recommendations, the codec, the four
// advanced parameters and the two choices of the normal mode. Main thread only;
// owned by its screen and read by the output estimate.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKCompressVideoBitRateEmslParameter.h"
#include "compression/engine/ZKCompressVideoFrameRateEmslParameter.h"
#include "compression/engine/ZKCompressVideoOutputFormatParameter.h"
#include "compression/engine/ZKCompressVideoResolutionEmslParameter.h"

#include <memory>
#include <string>

class ZKCompressVideoEmslFactory {
public:
    static std::shared_ptr<ZKCompressVideoEmslFactory> create();

    // 0 normal (size preset and quality index), 1 advanced (explicit values).
    int64_t convertMode { 0 };
    std::shared_ptr<ZKAssetEmslModel> firstAssetModel;
    // 0 H.264, 1 HEVC.
    int64_t videoCodecType { 0 };
    // Absent until initRecommendParameter runs.
    std::shared_ptr<ZKCompressVideoResolutionEmslParameter> resolutionParameter;
    std::shared_ptr<ZKCompressVideoFrameRateEmslParameter> frameRateParameter;
    std::shared_ptr<ZKCompressVideoBitRateEmslParameter> bitRateParameter;
    std::shared_ptr<ZKCompressVideoOutputFormatParameter> formatParameter;
    // Normal-mode size preset: 0 source size, 1 1440P, 2 1080P, 3 720P, 4 480P, 5 360P.
    int64_t easyCompressResolutionType { 3 };
    // Normal-mode quality index 0..5: 100, 85, 70, 50, 30 or 15 % of the source bit rate.
    int64_t selectedCompressBitRateIndex { 3 };
    // Playback speed factor; only the speed-change screen uses it.
    float speedValue { 0 };

    // Builds the four parameters afresh from firstAssetModel (set it first), so a
    // second call resets every advanced choice to its recommendation.
    void initRecommendParameter();
    // Loads the bit-rate parameter again, the same object, from firstAssetModel's
    // bit rate: once the screen's probe has read the video track's own rate, the
    // Original row offers the figure the screen shows. Before initRecommendParameter,
    // nothing.
    void reloadSourceBitRate();
    // "H.265(HEVC)" or "H.264(AVC)".
    std::string videoCodecTypeToString() const;

private:
    ZKCompressVideoEmslFactory() = default;
};
