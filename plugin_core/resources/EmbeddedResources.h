#pragma once

#include <JuceHeader.h>

namespace cmn
{

// The program's embedded resources (fonts, SVG icons, PNG images and the factory-preset
// archive), compiled into the executable and named by number.
//
// Two id ranges hold resources: 64000 to 64033 (present: 64000, 64001, 64008 to 64033) and
// 1 to 13 (present: 1 and 3 to 13; 5 only when the build supplied the factory-preset archive).
// Every other id is absent.
//
// Each resource is kept either as its own bytes or as one zlib stream together with the size
// it must inflate to. Fonts and SVG text are compressed; PNG images and the ZIP archive are
// kept as they are, so for those the stored bytes are the complete file.
//
// None of these functions keeps state; all may be called from any thread.

// Copies (or inflates) resource `id` into `destination`. On success the destination holds
// exactly the resource's bytes, its size being the resource's unpacked size, and true is
// returned. For an absent id, or a compressed resource whose stream does not inflate to its
// recorded size, false is returned and `destination` is left untouched.
bool loadEmbeddedResource (int id, juce::MemoryBlock& destination);

// Pointer to the stored bytes of a present id (compressed or plain as stored); nullptr for an
// absent id. The bytes live as long as the program.
const void* getEmbeddedResourceData (int id);

// Stored size in bytes of a present id in the range 1 to 13; -1 for any other id. For the
// plain PNG and ZIP resources there, getEmbeddedResourceData and this size describe the
// complete file, ready for an image decoder or a ZIP reader without a copy.
int getEmbeddedResourceSize (int id);

// Names of the ids, for readers that prefer words to numbers.
namespace resid
{
    constexpr int fontRegular            = 64000;  // TrueType, regular weight
    constexpr int fontBold               = 64001;  // TrueType, bold weight
    constexpr int newVersionIcon         = 64008;  // SVG
    constexpr int collapseIconFirst      = 64009;  // SVG
    constexpr int collapseIconSecond     = 64010;  // SVG
    constexpr int controlFrameBackground = 64011;  // SVG
    constexpr int dismissIcon            = 64012;  // SVG
    constexpr int bypassSwitchImage      = 64013;  // PNG 134 x 128
    constexpr int toolbarA               = 64014;  // SVG
    constexpr int toolbarB               = 64015;  // SVG
    constexpr int toolbarSyncAB          = 64016;  // SVG
    constexpr int toolbarDeletePreset    = 64017;  // SVG
    constexpr int toolbarInputMuted      = 64019;  // SVG
    constexpr int toolbarMainMenu        = 64020;  // SVG
    constexpr int toolbarPreviousPreset  = 64022;  // SVG
    constexpr int toolbarNextPreset      = 64023;  // SVG
    constexpr int toolbarHelp            = 64026;  // SVG
    constexpr int toolbarRedo            = 64027;  // SVG
    constexpr int toolbarSavePreset      = 64028;  // SVG
    constexpr int toolbarSavePresetAs    = 64029;  // SVG
    constexpr int toolbarUndo            = 64030;  // SVG
    constexpr int winterArtwork          = 64031;  // SVG, shown 21 to 31 December
    constexpr int autumnArtwork          = 64032;  // SVG, shown 21 to 31 October

    constexpr int productLogo            = 1;      // PNG 256 x 256, also the window icon
    constexpr int easyLampStrip          = 3;      // film strip, 2 frames of 54 x 54
    constexpr int switchStrip            = 4;      // film strip, 2 frames of 60 x 80
    constexpr int factoryPresets         = 5;      // ZIP archive
    constexpr int mainKnobStrip          = 6;      // film strip, 127 frames of 140 x 140
    constexpr int easyKnobStrip          = 7;      // film strip, 127 frames of 133 x 133
    constexpr int controlPanelBackground = 10;     // PNG 2084 x 531
    constexpr int modeLampStrip          = 12;     // film strip, 3 frames of 65 x 100
    constexpr int vocalSwitchStrip       = 13;     // film strip, 2 frames of 33 x 60
}

} // namespace cmn
