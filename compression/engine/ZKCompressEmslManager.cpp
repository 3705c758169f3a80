#include "compression/engine/ZKCompressEmslManager.h"

#include "compression/engine/EngineNumbers.h"
#include "platform/media/AudioSession.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// Every output carries an audio allowance of 128 kbit/s in the estimate, muted or not.
constexpr double kAudioAllowanceBitsPerSecond = 128000;

// The output size for a target whose short side is targetShort. Only the target's
// short side counts, so the output keeps the source's orientation and aspect ratio;
// the short side is used as it is and only the long side is made even. The ratio is
// held in single precision on purpose: 853 × 480 at 480P must give 852 × 480.
tov::Size outputSize(tov::Size source, double targetShort)
{
    double sourceShort = std::min(source.width, source.height);
    // Never enlarge.
    if (targetShort > sourceShort)
        return source;
    float ratio = static_cast<float>(source.width / source.height);
    if (sourceShort == source.width)
        return { targetShort, static_cast<double>(ZKEngineNumbers::nearestEven(targetShort / ratio)) };
    return { static_cast<double>(ZKEngineNumbers::nearestEven(targetShort * ratio)), targetShort };
}

} // namespace

std::shared_ptr<ZKCompressEmslManager> ZKCompressEmslManager::shareInstance()
{
    static std::once_flag once;
    static std::shared_ptr<ZKCompressEmslManager> instance;
    std::call_once(once, [] { instance = std::shared_ptr<ZKCompressEmslManager>(new ZKCompressEmslManager); });
    return instance;
}

tov::Size ZKCompressEmslManager::targetVideoSizeForResolutionSourceSize(int64_t preset, tov::Size sourceSize) const
{
    switch (preset) {
    case 0:
        return sourceSize;
    case 1:
        return { 1440, 2560 };
    case 2:
        return { 1080, 1920 };
    case 3:
        return { 720, 1280 };
    case 4:
        return { 480, 854 };
    case 5:
        return { 360, 640 };
    default:
        return {};
    }
}

float ZKCompressEmslManager::currSelectedPercentForIndex(int64_t index) const
{
    switch (index) {
    case 0:
        return 1.0f;
    case 1:
        return 0.85f;
    case 2:
        return 0.7f;
    case 3:
        return 0.5f;
    case 4:
        return 0.3f;
    case 5:
        return 0.15f;
    default:
        return 0.85f;
    }
}

void ZKCompressEmslManager::caculateBrimvaleCompressModelForWithFactory(ZKAssetEmslModel& model, const ZKCompressVideoEmslFactory& factory) const
{
    model.videoCodec = factory.videoCodecType;
    tov::Size source = model.beforeVideoSize;
    uint64_t sourceBitRate = model.beforeBitRate;
    bool normalMode = factory.convertMode == 0;

    tov::Size target;
    if (factory.resolutionParameter)
        target = ZKCompressVideoResolutionEmslParameter::resolutionSizeFromFormat(factory.resolutionParameter->selectedOption);
    if (normalMode) {
        tov::Size preset = targetVideoSizeForResolutionSourceSize(factory.easyCompressResolutionType, source);
        if (preset != tov::Size {})
            target = preset;
    }
    tov::Size output = outputSize(source, std::min(target.width, target.height));

    // Frame rate: the selection, but never above a known source frame rate.
    int64_t frameRate = factory.frameRateParameter ? ZKEngineNumbers::intValue(factory.frameRateParameter->selectedOption) : 0;
    if (model.beforeFrameRate >= 1 && frameRate > model.beforeFrameRate)
        frameRate = model.beforeFrameRate;
    model.afterFrameRate = frameRate > 0 ? static_cast<uint64_t>(frameRate) : 0;

    // Bit rate: the selection, but never above the source. The normal mode ignores the
    // selection and takes its share of the source instead.
    float sourceBits = static_cast<float>(sourceBitRate);
    if (normalMode) {
        model.afterBitRate = ZKEngineNumbers::truncToUInt64(currSelectedPercentForIndex(factory.selectedCompressBitRateIndex) * sourceBits);
    } else {
        int64_t selectedKbps = factory.bitRateParameter ? ZKEngineNumbers::integerValue(factory.bitRateParameter->selectedOption) : 0;
        // A typed value cannot overflow the conversion to bits.
        selectedKbps = std::clamp<int64_t>(selectedKbps, 0, std::numeric_limits<int64_t>::max() / 1000);
        float selectedBits = static_cast<float>(selectedKbps * 1000);
        model.afterBitRate = ZKEngineNumbers::truncToUInt64(std::min(selectedBits, sourceBits));
    }

    double duration = model.trimDuration != 0 ? model.trimDuration : model.duration;
    double bytes = duration * static_cast<double>(model.afterBitRate) / 8 + duration * kAudioAllowanceBitsPerSecond / 8;

    model.afterVideoSize = output;
    model.afterVideoFileSize = ZKEngineNumbers::truncToUInt64(bytes);
    model.outputFormat = factory.formatParameter ? factory.formatParameter->selectedOption : std::string();
}

void ZKCompressEmslManager::setupAudioSession() const
{
    auto& session = tov::AudioSession::sharedInstance();
    (void)session.setCategory(tov::kAudioSessionCategoryPlayback);
    (void)session.setActive(true);
}
