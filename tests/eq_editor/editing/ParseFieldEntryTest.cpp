// Entries of the band pop-up's value fields: read whole as the number meant, or not at all.
#include "eq_editor/BandPopup.h"
#include "eq_editor/ParseFieldEntry.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace entrytest
{
using peq::EntryField;
constexpr auto freq = EntryField::frequency, gain = EntryField::gain, q = EntryField::q;

const char* fieldName(EntryField field)
{
    return field == freq ? "freq" : field == gain ? "gain" : "q";
}
} // namespace entrytest

TEST(ParseFieldEntry, ReadsTheWholeEntryOrNothing)
{
    using namespace entrytest;
    struct Case
    {
        const char* entry;
        EntryField field;
        std::optional<double> number;
    };
    const auto none = std::nullopt;
    const Case cases[] {
        // Plain numbers, as the fields always took them.
        { "1000", freq, 1000.0 }, { "-3.5", gain, -3.5 }, { "+3", gain, 3.0 }, { " 42 ", freq, 42.0 },
        { ".5", q, 0.5 }, { "7.", q, 7.0 }, { "0", gain, 0.0 },
        // The fields' own texts.
        { "1000.0Hz", freq, 1000.0 }, { "-12.0dB", gain, -12.0 }, { "+3.5dB", gain, 3.5 }, { "Q:1.5", q, 1.5 },
        { "q: 2", q, 2.0 },
        // The multiplier and the units the display shows, in any letter case, with or without a blank.
        { "2k", freq, 2000.0 }, { "2K", freq, 2000.0 }, { "2 k", freq, 2000.0 }, { "2kHz", freq, 2000.0 },
        { "2 kHz", freq, 2000.0 }, { "2KHZ", freq, 2000.0 }, { "2 khz", freq, 2000.0 }, { "1.5k", freq, 1500.0 },
        { "1500 Hz", freq, 1500.0 }, { "1500hz", freq, 1500.0 }, { "10 dB", gain, 10.0 }, { "-6DB", gain, -6.0 },
        { "3 db", gain, 3.0 },
        // "k" is part of the number in every field; the field clamps what is too large for it.
        { "1k", q, 1000.0 }, { "-1k", gain, -1000.0 },
        // Exponents.
        { "1e3", freq, 1000.0 }, { "1E3", freq, 1000.0 }, { "1e+3", freq, 1000.0 }, { "2.5e-1", q, 0.25 },
        { "1e3 Hz", freq, 1000.0 }, { "2e1k", freq, 20000.0 },
        // A decimal comma where a point is meant. A single comma is always the decimal separator:
        // the display shows no thousands separators, so "1,000" is 1.
        { "1,5", freq, 1.5 }, { "1,5", gain, 1.5 }, { "0,707", q, 0.707 }, { ",5", q, 0.5 }, { "1,5k", freq, 1500.0 },
        { "-4,5 dB", gain, -4.5 }, { "1,000", freq, 1.0 },
        // Huge numbers are numbers (the field clamps them); one past what a double holds is not.
        { "99999999", freq, 99999999.0 }, { "1e300", freq, 1e300 }, { "-1e300", gain, -1e300 }, { "1e999", freq, none },
        { "1e99999999999", freq, none }, { "1e-99999999999", freq, 0.0 }, { "1e308k", freq, none },
        // Not a number, or a number with something else around it.
        { "", freq, none }, { " ", gain, none }, { "abc", freq, none }, { "2x", freq, none }, { "x2", freq, none },
        { "1..5", freq, none }, { "1.5.5", freq, none }, { "1,,5", freq, none }, { "1,000.5", freq, none },
        { "1,000,000", freq, none }, { "k", freq, none }, { "kHz", freq, none }, { "Hz", freq, none }, { "dB", gain, none },
        { "--3", gain, none }, { "+-3", gain, none }, { "-", gain, none }, { ".", q, none }, { ",", q, none },
        { "1-2", freq, none }, { "1 2", freq, none }, { "- 3", gain, none }, { "2k5", freq, none }, { "2kk", freq, none },
        { "2 k Hz", freq, none }, { "2 Hz k", freq, none }, { "2 kHz Hz", freq, none }, { "2 H", freq, none },
        { "1e", freq, none }, { "1e-", freq, none }, { "e3", freq, none }, { "1e3.5", freq, none }, { "1e 3", freq, none },
        { "inf", freq, none }, { "-inf", gain, none }, { "nan", freq, none }, { "NaN", q, none },
        // Only the field's own unit or prefix.
        { "10 dB", freq, none }, { "10 Hz", gain, none }, { "1.5 Hz", q, none }, { "1 dB", q, none },
        { "Q:1.5", freq, none }, { "Q:1.5", gain, none }, { "Q:", q, none }, { "Q1.5", q, none }, { "Q:Q:1", q, none },
        { "1.5Q", q, none }, { "1.5 Q:", q, none },
    };
    for (const auto& c : cases)
    {
        const auto label = juce::String("'") + c.entry + "' in the " + fieldName(c.field) + " field";
        const auto number = peq::parseFieldEntry(c.entry, c.field);
        EXPECT_EQ(number.has_value(), c.number.has_value()) << label << (number ? " read " + juce::String(*number) : "");
        if (number && c.number)
        {
            EXPECT_DOUBLE_EQ(*number, *c.number) << label;
            // What the field reads, the user can type into it.
            const auto keys = peq::fieldEntryCharacters(c.field);
            for (auto ch : juce::String(c.entry).trim())
                EXPECT_TRUE(keys.containsChar(ch)) << label << ": '" << juce::String::charToString(ch) << "' cannot be typed";
        }
    }
}

TEST(ParseFieldEntry, EachFieldReadsTheTextItShows)
{
    using namespace entrytest;
    const auto read = [](const juce::String& text, EntryField field) {
        return peq::parseFieldEntry(text, field).value_or(std::numeric_limits<double>::quiet_NaN());
    };
    for (const float hz : { 10.0f, 20.5f, 1000.0f, 12345.6f, 20000.0f })
        EXPECT_NEAR(read(peq::BandPopup::freqText(hz), freq), hz, 0.05) << hz;
    for (const float db : { -30.0f, -12.5f, 0.0f, 3.5f, 30.0f })
        EXPECT_NEAR(read(peq::BandPopup::gainText(db), gain), db, 0.05) << db;
    for (const float value : { 0.025f, 0.707f, 1.0f, 40.0f })
        EXPECT_NEAR(read(peq::BandPopup::qText(value), q), value, 0.0005) << value;
}
