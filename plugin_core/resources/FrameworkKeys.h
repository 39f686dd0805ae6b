#pragma once

#include <JuceHeader.h>

// Constant strings shared by the processor base, the state document and the preset code.
// Their text is their identity: they are written to and compared with files as plain text.
// They are inline variables, so any file that includes this header sees them constructed
// before its own static objects.
namespace cmn::keys
{
    // Product identity
    inline const juce::String productName       { "OV Sorvane" };   // display name
    inline const juce::String makerName         { "Orvalis" };      // folder of settings and presets

    // Preset-file attributes and preset-tree keys
    inline const juce::String uid               { "uid" };
    inline const juce::String presetName        { "preset_name" };
    inline const juce::String presetFile        { "preset_file" };
    inline const juce::String itemId            { "itemId" };
    inline const juce::String isUser            { "is_user" };

    // Name of the user-preset subfolder of the preset folder
    inline const juce::String userFolder        { "User" };

    // The default state: item 1 of the preset tree and the processor's initial preset
    inline const juce::String defaultPresetUid  { "{04C6D348-F041-D486-003F-DD970C58DE41}" };
    inline const juce::String defaultPresetName { "default" };

    // Parameter IDs the framework itself adds to every product's layout
    inline const juce::String inLevel           { "in_level" };
    inline const juce::String bypass            { "bypass" };
    inline const juce::String outLevel          { "out_level" };

    // Action message broadcast when an A/B switch is performed or undone
    inline const juce::String abSwitchMessage   { "ABSC" };
}
