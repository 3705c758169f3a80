#pragma once

// Helpers of the settings tests: the frame tests' device settings for one test and
// their presenter that records what the service stand-ins ask to show and answers by
// button title.

#include "frame/shell/tests/FrameTestHelpers.h"

namespace settingstest {

using frametest::RecordingPresenter;
using frametest::setDeviceSettings;

}
