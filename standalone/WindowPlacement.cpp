/*
 * Picks the main window's top-left corner from a stored position and a list of display rectangles.
 * It also reads stored coordinates from text into a bounded int and copies the desktop's displays
 * into that list form.
 */
#include "standalone/WindowPlacement.h"

namespace cmn
{

juce::Point<int> WindowPlacement::choose(int storedX, int storedY, int width, int height,
                                         const juce::Array<DisplayArea>& displays)
{
    // Without displays the stored position is used as it is, and a missing coordinate becomes 0.
    if (displays.isEmpty())
        return { storedX == noPosition ? 0 : storedX, storedY == noPosition ? 0 : storedY };

    if (storedX != noPosition && storedY != noPosition)
    {
        const juce::Rectangle<int> stored(storedX, storedY, width, height);

        const DisplayArea* best = nullptr;
        // Starting at -1 with >= means best is set by the first display, and a later display wins
        // any tie.
        juce::int64 bestArea = -1;
        for (auto& d : displays)
        {
            const auto overlap = d.totalArea.getIntersection(stored);
            const auto area = (juce::int64) overlap.getWidth() * (juce::int64) overlap.getHeight();
            if (area >= bestArea)
            {
                bestArea = area;
                best = &d;
            }
        }

        const auto user = best->userArea;
        // jmax keeps the range valid when the window is wider than the area. With user x 0..1920,
        // width 800 and storedX 1500, x is limited to 1120; with width 2000 the upper bound
        // becomes 0, so x is 0.
        const int x = juce::jlimit(user.getX(), juce::jmax(user.getX(), user.getRight() - width), storedX);
        const int y = juce::jlimit(user.getY(), juce::jmax(user.getY(), user.getBottom() - height), storedY);
        return { x, y };
    }

    // The first display is used when none is marked main.
    const DisplayArea* main = &displays.getReference(0);
    for (auto& d : displays)
        if (d.isMain)
        {
            main = &d;
            break;
        }

    const auto user = main->userArea;
    // A 1920x1080 user area at the origin and an 800x600 window give (560, 240).
    return { user.getX() + user.getWidth() / 2 - width / 2,
             user.getY() + user.getHeight() / 2 - height / 2 };
}

int WindowPlacement::readCoordinate(const juce::PropertySet& settings, const juce::String& key)
{
    const auto text = settings.getValue(key).trim();
    auto p = text.getCharPointer();

    bool negative = false;
    // Empty text, or a sign with no digit after it, gives noPosition.
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    if (! juce::CharacterFunctions::isDigit(*p))
        return noPosition;

    // Digits are added up only while they stay within the limit, so any length of text is fine.
    juce::int64 value = 0;
    while (juce::CharacterFunctions::isDigit(*p))
    {
        // Once value passes the limit the remaining digits are only skipped, so value stays at
        // most ten times the limit plus nine, and the jmin below brings it back to
        // coordinateLimit.
        if (value <= coordinateLimit)
            value = value * 10 + juce::CharacterFunctions::getHexDigitValue(p.getAndAdvance());
        else
            ++p;
    }

    value = juce::jmin(value, (juce::int64) coordinateLimit);
    return (int) (negative ? -value : value);
}

juce::Array<WindowPlacement::DisplayArea> WindowPlacement::currentDisplays()
{
    juce::Array<DisplayArea> result;
    for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
        result.add({ d.totalArea, d.userArea, d.isMain });
    return result;
}

} // namespace cmn
