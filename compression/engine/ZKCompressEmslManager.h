#pragma once

// Turns a parameter set into the concrete output values of one asset model: pixel
// size, frame rate, average video bit rate, estimated bytes, codec and container. The
// compress screen runs it for every row whenever anything changes, and the drivers
// encode exactly these values. Stateless; one shared instance for the process, called
// on the main thread.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "platform/graphics/Geometry.h"

#include <memory>

class ZKCompressEmslManager {
public:
    static std::shared_ptr<ZKCompressEmslManager> shareInstance();

    // Writes videoCodec, afterFrameRate, afterBitRate, afterVideoSize,
    // afterVideoFileSize and outputFormat of the model. A zero-size source or an
    // unreadable resolution gives a (0, 0) output, which the drivers refuse.
    void caculateBrimvaleCompressModelForWithFactory(ZKAssetEmslModel& model, const ZKCompressVideoEmslFactory& factory) const;

    // The normal mode's size preset: 0 the source size, 1..5 from 1440P down to 360P
    // (short side first), any other value (0, 0).
    tov::Size targetVideoSizeForResolutionSourceSize(int64_t preset, tov::Size sourceSize) const;
    // The normal mode's share of the source bit rate by quality index; 0.85 outside 0..5.
    float currSelectedPercentForIndex(int64_t index) const;

    // Puts the shared audio session into the playback category and activates it, so
    // previews make sound; errors of either step are ignored, as nothing depends on them.
    void setupAudioSession() const;

private:
    ZKCompressEmslManager() = default;
};
