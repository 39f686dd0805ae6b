#pragma once

#include <JuceHeader.h>

namespace cmn
{

// What a preset search reports about one item of the preset tree.
struct PresetInfo
{
    juce::String uid;
    int itemId = 0;        // 0 when the item carries no "itemId"
    juce::String name;     // "preset_name", empty when missing
    juce::File file;       // "preset_file"; none for the default state
    bool isUser = false;   // "is_user"
    bool modified = false; // the item is the current preset and the state differs from it
};

} // namespace cmn
