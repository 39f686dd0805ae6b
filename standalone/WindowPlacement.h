#pragma once

#include <JuceHeader.h>

namespace cmn
{

// Where the main window opens, worked out from the stored position and the displays.
struct WindowPlacement
{
    struct DisplayArea
    {
        juce::Rectangle<int> totalArea;  // the whole display
        juce::Rectangle<int> userArea;   // without panels and docks
        bool isMain = false;
    };

    // Value of "posX" / "posY" meaning "no stored position".
    static constexpr int noPosition = -100;

    // With a stored position (neither coordinate -100): the display overlapping the stored
    // rectangle most (the later one on a tie, so the last display when none overlaps), and the
    // position pulled into that display's user area. Otherwise centred on the main display's
    // user area.
    static juce::Point<int> choose(int storedX, int storedY, int width, int height,
                                   const juce::Array<DisplayArea>& displays);

    // Stored coordinates are limited to this far from the origin on reading: text out of the
    // int range (or any silly value) can neither overflow nor put the window out of reach.
    static constexpr int coordinateLimit = 1000000;

    // "posX" or "posY" as stored: a whole number, limited to +-coordinateLimit; noPosition when
    // absent or not a number.
    static int readCoordinate(const juce::PropertySet& settings, const juce::String& key);

    // The current displays of the desktop.
    static juce::Array<DisplayArea> currentDisplays();
};

} // namespace cmn
