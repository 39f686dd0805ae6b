// The record a whole equaliser band is written with; the controller keeps the last one per band.
#pragma once

namespace peq
{
struct BandSettings
{
    bool used = true;        // the controller's copy only: writing a band always marks it used
    bool powered = true;
    int type = 0;            // index into peq::filterTypes; 9 = choose by frequency
    float freq = 1000.0f;    // Hz
    float gain = 0.0f;       // dB the band's curve has at freq
    float q = 0.707f;
    float slope = 12.0f;     // dB per octave
    int routing = 0;         // 0 Stereo, 1 Left, 2 Right, 3 Mid, 4 Side; always Stereo here
    float minGain = -30.0f;  // limits of the written gain, dB
    float maxGain = 30.0f;
    bool canEditType = true; // the band popup offers the type selector
    bool canEditGain = true; // the band popup offers the gain field
    bool canEditQ = true;    // the band popup offers the Q field; the wheel changes Q
    bool wheelEditsSlope = true; // without canEditQ the wheel changes the slope

    // Type chosen for a record of type 9 from its frequency.
    static int typeForFrequency(float f)
    {
        if (f < 20.0f)
            return 4;  // High Pass
        if (f < 50.0f)
            return 1;  // Low Shelf
        if (f < 5000.0f)
            return 0;  // Peak
        if (f < 15000.0f)
            return 3;  // High Shelf
        return 2;      // Low Pass
    }

    // Slope index of a slope in dB per octave (6, 12, 24, 36, 48, 72, 96).
    static int slopeIndex(float dBPerOctave)
    {
        static constexpr float limits[] { 6.0f, 12.0f, 24.0f, 36.0f, 48.0f, 72.0f };
        int index = 0;
        while (index < 6 && dBPerOctave > limits[index])
            ++index;
        return index;
    }
};
} // namespace peq
