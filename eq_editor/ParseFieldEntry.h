// Reading what the user typed into one of the band pop-up's value fields.
#pragma once

#include <JuceHeader.h>
#include <optional>

namespace peq
{
// The value fields, each with the text around the number it reads: the frequency field its unit
// ("Hz", "kHz"), the gain field "dB", the Q field no unit but its own "Q:" in front.
enum class EntryField
{
    frequency,
    gain,
    q
};

// The number an entry holds, read whole or not at all. After trimming blanks the entry is
//   ["Q:"] [sign] digits [separator digits] [exponent] [blanks] ["k"] [unit]
// with at least one digit around the decimal separator, which is a point or a comma ("1,5" is
// 1.5: the display shows no thousands separators, so a single comma is a decimal comma); an
// exponent is "e" with an optional sign and digits ("1e3"); "k" multiplies by 1000 ("2k",
// "2 kHz"); the unit and the "Q:" (Q field only) match in any letter case. Anything else, or a
// number too large to hold, is no number. The caller clamps the number to its range.
std::optional<double> parseFieldEntry(const juce::String& entry, EntryField field);

// The characters an entry of the field can hold: the keys the field lets the user type.
juce::String fieldEntryCharacters(EntryField field);
} // namespace peq
