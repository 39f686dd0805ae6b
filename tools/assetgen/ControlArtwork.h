#pragma once

#include <JuceHeader.h>

// The film strips and small control images. Every strip stacks its frames vertically.
namespace ControlArtwork
{
    // A rotary knob with a value arc; `frames` positions from minimum to maximum.
    juce::Image knobStrip (int frameSize, int frames, juce::Colour accent);

    // A push button with an indicator bar: frame 0 off, frame 1 on (60 x 80 frames).
    juce::Image buttonStrip (int frameW, int frameH, juce::Colour accent);

    // A small vertical slide switch: frame 0 down (off), frame 1 up (on).
    juce::Image slideSwitchStrip (int frameW, int frameH, juce::Colour accent);

    // A single round lamp: frame 0 dark, frame 1 lit.
    juce::Image lampStrip (int frameSize, juce::Colour colour);

    // Two stacked lamps in one bezel: frame 0 both dark, frame 1 the upper lit, frame 2 the lower.
    juce::Image modeLampStrip (int frameW, int frameH, juce::Colour upper, juce::Colour lower);

    // The status bar's bypass toggle: two frames of w x h/2, off above, on below.
    juce::Image bypassSwitch (int w, int h);

    // The level fader's cap.
    juce::Image faderThumb (int w, int h);
}
