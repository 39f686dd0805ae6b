#pragma once

// PNG images that the level fader and the meter editor decode straight from the program's
// data, outside the numbered resource store. Each is a complete PNG file.
namespace cmn::images
{
    struct ImageData
    {
        const void* data;
        int size;
    };

    ImageData faderThumb();             // 63 x 74 RGBA: dark fader cap with a light centre line
    ImageData faderLevelBar();          // 540 x 14 RGB: green to amber, left to right
    ImageData meterLevelBar();          // 14 x 540 RGB: amber at the top to green at the bottom
    ImageData meterGainReductionBar();  // 14 x 100 RGB: red
}
