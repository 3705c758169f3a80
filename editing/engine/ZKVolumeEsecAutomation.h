#pragma once

// One linear volume ramp of an audio item over a range of composition time
// (linear gain, 1.0 = unchanged). Plain record.

#include "platform/media/TimeRange.h"

#include <memory>

class ZKVolumeEsecAutomation {
public:
    static std::shared_ptr<ZKVolumeEsecAutomation> volumeAutomationWithCompressVideoTimeRangeStartVolumeEndVolume(tov::TimeRange range, double startVolume,
        double endVolume)
    {
        auto automation = std::make_shared<ZKVolumeEsecAutomation>();
        automation->timeRange = range;
        automation->startVolume = startVolume;
        automation->endVolume = endVolume;
        return automation;
    }

    tov::TimeRange timeRange { tov::TimeRange::invalid() };
    double startVolume { 1.0 };
    double endVolume { 1.0 };
};
