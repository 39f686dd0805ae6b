#pragma once

#include "engine/compressor/CompressorDetector.h"
#include "engine/compressor/DetectorFilter.h"
#include "engine/compressor/KneeCurve.h"

// The stereo detector path with both detector filters on, from the side chain to the smoothed
// gain changes, run a piece at a time so that the filters' recursion and the gain smoothing's
// recursion advance side by side in one loop (neither keeps the processor busy on its own):
// while the high-pass filter works on piece k, the low-pass filter works on piece k - 1 and the
// smoothing on piece k - 2, whose levels and curve were worked out in between.
struct DetectorPipeline
{
    static constexpr int piece = 64;

    // Runs the whole pieces at the start of the block: filters left and right in place (the
    // high-pass then the low-pass filter, as DetectorFilter::processCascadePair), takes their
    // linked levels (BlockMaths::linkedLevels) into firstOut and secondOut, their gain changes
    // on the curve, and smooths those with the two detectors, continuing summaries (as
    // CompressorDetector::smoothBlock). The same results as those passes one after the other.
    // Returns the number of samples done: a multiple of piece, 0 for a block shorter than one.
    static int runStereo (DetectorFilter& highPass, DetectorFilter& lowPass, float* left, float* right,
                          float link, const KneeCurve::Snapshot& curve,
                          CompressorDetector& first, float* firstOut,
                          CompressorDetector& second, float* secondOut,
                          int numSamples, CompressorDetector::BlockSummary* summaries) noexcept;
};
