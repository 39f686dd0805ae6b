#pragma once

#include "engine/analysers/FftwRealFft.h"

namespace peq
{

/** The equaliser analysers' real FFT back end (see FftwRealFft). */
class PfFFT : public FftwRealFft
{
public:
    PfFFT() = default;
};

} // namespace peq
