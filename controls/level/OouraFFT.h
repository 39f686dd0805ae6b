#pragma once

#include "controls/level/FftImpl.h"
#include "engine/analysers/FftwRealFft.h"

namespace cmn
{

/** The display analysers' real FFT back end (see peq::FftwRealFft): forward() gives the
    unscaled DFT for k = 0 .. n/2, inverse() with normalise is the exact inverse. */
class OouraFFT : public peq::FftwRealFft
{
public:
    OouraFFT() = default;
};

} // namespace cmn
