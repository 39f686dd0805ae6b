#pragma once
// A transfer-curve plot on the product's processor, with the analysers the editor starts.
#include "product/editor/plot/SorvanePlotPanel.h"
#include "product/processor/SorvaneProcessor.h"
#include "tests/controls/spectrum/SpectrumTestSupport.h"
#include "tests/product/processor/ProcessorFixture.h"

namespace plot_test
{
inline std::unique_ptr<SorvaneProcessor> makePreparedProcessor()
{
    auto p = std::make_unique<SorvaneProcessor>();
    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    p->startAnalysers (false);
    return p;
}

// Plot height for a plot area of 108 px (one pixel per dB): the display keeps the full height.
constexpr int oneDbPerPixelHeight = 114;
} // namespace plot_test
