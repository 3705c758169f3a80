/*
 * Stores the shared frame-rate parameter, then hands it to takeCustomValue; the member is set
 * first because the bounds and editedParameter() read it.
 */
#include "compression/sheets/ZKOSVideoFrameRateActionEmslSheet.h"

std::shared_ptr<ZKOSVideoFrameRateActionEmslSheet> ZKOSVideoFrameRateActionEmslSheet::create()
{
    return std::shared_ptr<ZKOSVideoFrameRateActionEmslSheet>(new ZKOSVideoFrameRateActionEmslSheet());
}

void ZKOSVideoFrameRateActionEmslSheet::setFrameRateParameter(std::shared_ptr<ZKCompressVideoFrameRateEmslParameter> parameter)
{
    m_frameRateParameter = std::move(parameter);
    takeCustomValue(m_frameRateParameter.get());
}
