#include "eq_editor/ParseFieldEntry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace peq
{
namespace
{
bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// Reads an entry left to right; past its end it sees 0, which matches nothing.
class EntryReader
{
public:
    explicit EntryReader(const juce::String& text)
    {
        for (auto c : text)
            chars.push_back(c);
    }

    juce::juce_wchar peek() const { return next < chars.size() ? chars[next] : 0; }
    juce::juce_wchar take() { return next < chars.size() ? chars[next++] : 0; }
    bool atEnd() const { return next == chars.size(); }

    // Takes the word (lower-case ASCII) when the entry goes on with it in any letter case.
    bool takeWord(const char* word)
    {
        size_t n = 0;
        for (; word[n] != 0; ++n)
        {
            const auto at = next + n;
            if (at >= chars.size() || juce::CharacterFunctions::toLowerCase(chars[at]) != (juce::juce_wchar) word[n])
                return false;
        }
        next += n;
        return true;
    }

    void skipBlanks()
    {
        while (juce::CharacterFunctions::isWhitespace(peek()))
            ++next;
    }

private:
    std::vector<juce::juce_wchar> chars;
    size_t next = 0;
};
} // namespace

std::optional<double> parseFieldEntry(const juce::String& entry, EntryField field)
{
    EntryReader reader(entry.trim());
    if (field == EntryField::q && reader.takeWord("q:"))
        reader.skipBlanks();

    // The number is copied in the one form the decimal reader below takes: sign, digits, a
    // point, exponent.
    std::string number;
    if (reader.peek() == '+' || reader.peek() == '-')
        number += (char) reader.take();
    int digits = 0;
    const auto takeDigits = [&] {
        for (; isDigit(reader.peek()); ++digits)
            number += (char) reader.take();
    };
    takeDigits();
    if (reader.peek() == '.' || reader.peek() == ',')
    {
        reader.take();
        number += '.';
        takeDigits();
    }
    if (digits == 0)
        return std::nullopt;

    if (reader.peek() == 'e' || reader.peek() == 'E')
    {
        reader.take();
        number += 'e';
        if (reader.peek() == '+' || reader.peek() == '-')
            number += (char) reader.take();
        if (! isDigit(reader.peek()))
            return std::nullopt;
        // Any exponent past this one gives no double but infinity or zero already.
        constexpr int largestExponent = 100000;
        int exponent = 0;
        while (isDigit(reader.peek()))
            exponent = std::min(largestExponent, exponent * 10 + (int) (reader.take() - '0'));
        number += std::to_string(exponent);
    }

    reader.skipBlanks();
    const bool thousands = reader.takeWord("k");
    if (field == EntryField::frequency)
        reader.takeWord("hz");
    else if (field == EntryField::gain)
        reader.takeWord("db");
    if (! reader.atEnd())
        return std::nullopt;

    // JUCE's decimal reader: the same result under every C locale.
    auto text = juce::CharPointer_ASCII(number.c_str());
    const double value = juce::CharacterFunctions::readDoubleValue(text) * (thousands ? 1000.0 : 1.0);
    if (! std::isfinite(value))
        return std::nullopt;
    return value;
}

juce::String fieldEntryCharacters(EntryField field)
{
    const juce::String number = "0123456789.,+-eEkK ";
    switch (field)
    {
        case EntryField::frequency:
            return number + "hHzZ";
        case EntryField::gain:
            return number + "dDbB";
        case EntryField::q:
            return number + "qQ:";
    }
    return number;
}
} // namespace peq
