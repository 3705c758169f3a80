#pragma once

// The bit-rate sheet: the source's bit rate (Original, greyed and unchoosable when it
// cannot be encoded), a Customize row (a typed whole number of kbps within the
// parameter's bounds), then the options, each with its share of the source's bit
// rate. OK writes the choice into the parameter's selectedOption, and a typed value
// also into customOption (any other choice empties it), then reports -1. In landscape
// the sheet rises by half the keyboard's height while it shows; on a tablet in
// landscape typing lifts it 100 points. Main thread only; shares the parameter.

#include "compression/engine/ZKCompressVideoBitRateEmslParameter.h"
#include "compression/sheets/ZKOSCustomNumberActionEmslSheet.h"

class ZKOSVideoBitRateActionEmslSheet : public ZKOSCustomNumberActionEmslSheet {
public:
    static std::shared_ptr<ZKOSVideoBitRateActionEmslSheet> create();
    std::string className() const override { return "ZKOSVideoBitRateActionEmslSheet"; }

    const std::optional<std::string>& customBitRateVal() const { return m_customValue; }
    void setCustomBitRateVal(std::optional<std::string> value) { m_customValue = std::move(value); }
    const std::shared_ptr<ZKCompressVideoBitRateEmslParameter>& bitRateParameter() const { return m_bitRateParameter; }
    // Takes the parameter's customOption as the typed text and reloads the table.
    void setBitRateParameter(std::shared_ptr<ZKCompressVideoBitRateEmslParameter> parameter);

    // "1000 kbps (35%)": the option's share of the original, cut toward zero, in
    // single precision; the bare option when either does not read as a positive number.
    static std::string optionTitleForOriginal(const std::string& option, const std::string& original);

protected:
    ZKOSVideoBitRateActionEmslSheet() = default;

    ZKCompressVideoEmslParameter* editedParameter() const override { return m_bitRateParameter.get(); }
    std::string originalValueTitle() const override { return m_bitRateParameter->originalOption + " kbps (100%)"; }
    std::string originalRowTitle() const override { return appText("Original Bitrate"); }
    std::string optionTitle(const std::string& option) const override;
    std::string unit() const override { return "kbps"; }
    int64_t minimumValue() const override { return m_bitRateParameter->minValidateValue; }
    int64_t maximumValue() const override { return m_bitRateParameter->maxValidateValue; }
    double tabletTypingLift() const override { return 100; }
    bool tabletTypingLiftNeedsLandscape() const override { return true; }
    double keyboardLiftFraction() const override { return 0.5; }
    bool keyboardLiftNeedsLandscape() const override { return true; }

private:
    std::shared_ptr<ZKCompressVideoBitRateEmslParameter> m_bitRateParameter;
};
