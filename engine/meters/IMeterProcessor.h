#pragma once

#include "engine/meters/MeterSnapshot.h"

namespace mtr
{

/** A data source of the meter display: level meters and the gain-reduction meter. Sources are
    owned and deleted through their own type, never through this interface. */
class IMeterProcessor
{
public:
    virtual void prepare (int numChannels, int blockSize, double sampleRate) = 0;
    virtual int getNumChannels() = 0;
    /** Ballistics of one channel over the elapsed seconds; the caller holds the meter's lock. */
    virtual void update (int channel, int overs, float seconds, float value1, float value2, float value3) = 0;
    virtual void updateStereo (float seconds, float value1, float value2) = 0;
    virtual void readState (MeterSnapshot& snapshot) = 0;
    virtual float getLevel (int channel) = 0;

    /** Tells the display to draw gain-reduction bars (values at or below 0 dB). */
    bool isGainReduction = false;

protected:
    IMeterProcessor() = default;
    ~IMeterProcessor() = default;
};

} // namespace mtr
