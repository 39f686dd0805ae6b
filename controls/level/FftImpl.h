#pragma once

#include "engine/analysers/FftImpl.h"

namespace cmn
{

/** Holder of the display analysers' real FFT back end with the work vectors its users transform
    into. It is the equaliser analysers' holder; only the owner sets the back end after
    construction instead of passing it in. */
class FftImpl : public peq::FftImpl
{
public:
    FftImpl() : peq::FftImpl (nullptr) {}
};

} // namespace cmn
