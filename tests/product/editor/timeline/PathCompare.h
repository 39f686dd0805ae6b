#pragma once

#include <JuceHeader.h>

#include <cstring>
#include <string>

namespace sorvane_test
{
// Every element of a path with its exact coordinates, one per line, for comparisons that must
// show where two paths part.
inline std::string describePath (const juce::Path& path)
{
    std::string out;
    const auto add = [&] (const char* kind, std::initializer_list<float> values)
    {
        out += kind;
        for (auto v : values)
        {
            juce::uint32 bits;
            std::memcpy (&bits, &v, sizeof (bits));
            out += " " + std::to_string (v) + "(" + juce::String::toHexString ((juce::int64) bits).toStdString() + ")";
        }
        out += "\n";
    };

    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: add ("M", { it.x1, it.y1 }); break;
            case juce::Path::Iterator::lineTo:          add ("L", { it.x1, it.y1 }); break;
            case juce::Path::Iterator::quadraticTo:     add ("Q", { it.x1, it.y1, it.x2, it.y2 }); break;
            case juce::Path::Iterator::cubicTo:         add ("C", { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 }); break;
            case juce::Path::Iterator::closePath:       add ("Z", {}); break;
            default: break;
        }
    }

    return out;
}

// The points of a polyline path (start and line ends), in order.
inline juce::Array<juce::Point<float>> polylinePoints (const juce::Path& path)
{
    juce::Array<juce::Point<float>> points;

    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.add ({ it.x1, it.y1 });

    return points;
}
} // namespace sorvane_test
