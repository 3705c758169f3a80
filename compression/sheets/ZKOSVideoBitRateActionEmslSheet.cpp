/*
 * Ties the bit-rate parameter to the shared typed-number sheet and titles each option with its
 * percentage of the source's bit rate.
 */
#include "compression/sheets/ZKOSVideoBitRateActionEmslSheet.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// The text read as a single-precision number, as the platform's string-to-float
// reading does: the longest leading number, 0 when there is none.
float readFloat(const std::string& text)
{
    errno = 0;
    const float value = std::strtof(text.c_str(), nullptr);
    // Text too large for a float reads as infinity; returning 0 makes the caller treat it as no
    // number.
    return std::isfinite(value) ? value : 0;
}

}

std::shared_ptr<ZKOSVideoBitRateActionEmslSheet> ZKOSVideoBitRateActionEmslSheet::create()
{
    return std::shared_ptr<ZKOSVideoBitRateActionEmslSheet>(new ZKOSVideoBitRateActionEmslSheet());
}

void ZKOSVideoBitRateActionEmslSheet::setBitRateParameter(std::shared_ptr<ZKCompressVideoBitRateEmslParameter> parameter)
{
    m_bitRateParameter = std::move(parameter);
    takeCustomValue(m_bitRateParameter.get());
}

std::string ZKOSVideoBitRateActionEmslSheet::optionTitleForOriginal(const std::string& option, const std::string& original)
{
    const float optionValue = readFloat(option);
    const float originalValue = readFloat(original);
    // This also keeps a zero original out of the division below.
    if (!(optionValue > 0) || !(originalValue > 0))
        return option;
    // For option "1000" and original "2800" this gives about 35.7, so the title is "1000 kbps
    // (35%)".
    const float share = optionValue / originalValue * 100.0f;
    // The cap keeps the cast to int64_t in range, as converting a larger float would be undefined.
    if (!std::isfinite(share) || share > 1e15f)
        return option;
    return option + " kbps (" + std::to_string(static_cast<int64_t>(std::trunc(share))) + "%)";
}

std::string ZKOSVideoBitRateActionEmslSheet::optionTitle(const std::string& option) const
{
    return optionTitleForOriginal(option, m_bitRateParameter->originalOption);
}
