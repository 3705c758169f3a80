#pragma once

// The frame-rate sheet: a Customize row (a typed whole number of frames per second,
// 1~120) above the parameter's options (24, 25, 30, 50, 60, "Recommend" on the
// recommended one). OK writes the choice into the parameter's selectedOption, and a
// typed value also into customOption (an option empties it), then reports -1. While
// the keyboard shows, the sheet rises by two thirds of its height; on a tablet typing
// lifts it 300 points. Main thread only; shares the parameter with its opener.

#include "compression/engine/ZKCompressVideoFrameRateEmslParameter.h"
#include "compression/sheets/ZKOSCustomNumberActionEmslSheet.h"

class ZKOSVideoFrameRateActionEmslSheet : public ZKOSCustomNumberActionEmslSheet {
public:
    static std::shared_ptr<ZKOSVideoFrameRateActionEmslSheet> create();
    std::string className() const override { return "ZKOSVideoFrameRateActionEmslSheet"; }

    const std::optional<std::string>& customFrameRateVal() const { return m_customValue; }
    void setCustomFrameRateVal(std::optional<std::string> value) { m_customValue = std::move(value); }
    const std::shared_ptr<ZKCompressVideoFrameRateEmslParameter>& frameRateParameter() const { return m_frameRateParameter; }
    // Takes the parameter's customOption as the typed text and reloads the table.
    void setFrameRateParameter(std::shared_ptr<ZKCompressVideoFrameRateEmslParameter> parameter);
    // Both openers set it; nothing here depends on it.
    bool expertMode() const { return m_expertMode; }
    void setExpertMode(bool expertMode) { m_expertMode = expertMode; }

protected:
    ZKOSVideoFrameRateActionEmslSheet() = default;

    ZKCompressVideoEmslParameter* editedParameter() const override { return m_frameRateParameter.get(); }
    std::string originalRowTitle() const override { return {}; }
    std::string unit() const override { return "fps"; }
    int64_t minimumValue() const override { return m_frameRateParameter->minValidateValue; }
    int64_t maximumValue() const override { return m_frameRateParameter->maxValidateValue; }
    double tabletTypingLift() const override { return 300; }
    bool tabletTypingLiftNeedsLandscape() const override { return false; }
    double keyboardLiftFraction() const override { return 1 / 1.5; }
    bool keyboardLiftNeedsLandscape() const override { return false; }

private:
    std::shared_ptr<ZKCompressVideoFrameRateEmslParameter> m_frameRateParameter;
    bool m_expertMode { false };
};
