// Magnitude response of a band filter on the display frequency grid, cached in the filter.
#pragma once

#include "engine/eq/BandFilter.h"

#include <array>

namespace peq
{
// The display grid of DisplayFrequencyGrid: F(j) = 10 * 2200^(j / 799) Hz for j = 0..799
// (10 Hz to 22 kHz), rounded to nine significant digits.
const std::array<double, BandFilter::responsePoints>& displayFrequencies();

// Brings the filter's cached response up to date when a design has been installed since the last
// call: 800 levels in dB (at least -240) followed by the 800 linear magnitudes. A notch of order 2
// or more shows a -90 dB dip at its centre point.
void computeBandResponse(BandFilter& filter);
} // namespace peq
