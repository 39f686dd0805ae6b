/*
 * Checks XML text against byte, depth and attribute limits before JUCE's recursive parser sees it.
 * checkBytes cuts the text at its first zero byte, validates UTF-8, and then LimitScanner walks
 * the markup, counting element depth and attributes and refusing any construct outside the subset
 * it follows. The file entry points read at most the byte limit through readRegularFile, handle
 * UTF-16 and UTF-8 byte order marks, and only then hand the text to juce::XmlDocument. The parse
 * functions return null on any failed check, exactly as on a parse error.
 */
#include "plugin_core/processor/XmlDocumentLimits.h"

#include "plugin_core/processor/RegularFileReader.h"

#include <cstring>

namespace cmn
{

namespace
{
    // Lead bytes C0, C1 and F5 to FF are refused outright. Each continuation byte must be
    // 10xxxxxx, and the decoded value must not be overlong, a surrogate, or above U+10FFFF.
    bool isValidUtf8(const unsigned char* p, const unsigned char* end) noexcept
    {
        while (p < end)
        {
            const auto c = *p++;
            if (c < 0x80)
                continue;

            int extra = 0;
            juce::uint32 value = 0;
            if (c >= 0xc2 && c <= 0xdf)      { extra = 1; value = c & 0x1fu; }
            else if (c >= 0xe0 && c <= 0xef) { extra = 2; value = c & 0x0fu; }
            else if (c >= 0xf0 && c <= 0xf4) { extra = 3; value = c & 0x07u; }
            else                             return false;

            // A multi-byte sequence cut off by the end of the text is refused.
            if (end - p < extra)
                return false;
            for (int i = 0; i < extra; ++i, ++p)
            {
                if ((*p & 0xc0) != 0x80)
                    return false;
                value = (value << 6) | (*p & 0x3fu);
            }

            // Two-byte overlongs are already excluded by the 0xc2 lower bound on the lead byte.
            // For example, E0 80 80 decodes to 0, which is below 0x800, so it is refused.
            const bool overlong = (extra == 2 && value < 0x800) || (extra == 3 && value < 0x10000);
            if (overlong || (value >= 0xd800 && value <= 0xdfff) || value > 0x10ffff)
                return false;
        }
        return true;
    }

    // Follows the text the way JUCE's XmlDocument reads it, over the subset of XML on which
    // the two agree; anything outside that subset is refused rather than guessed at.
    class LimitScanner
    {
    public:
        LimitScanner(const char* text, const char* textEnd, const XmlDocumentLimits& l)
            : p(text), end(textEnd), limits(l) {}

        // Returns ok once the root element closes; bytes after the root's end are not scanned.
        juce::Result run()
        {
            // Before the root: white space, the header, other processing instructions, comments.
            for (;;)
            {
                skipWhitespace();
                if (p == end)
                    return fail("there is no root element");
                if (startsWith("<?") || startsWith("<!--"))
                {
                    if (! skipMarkup())
                        return failure;
                    continue;
                }
                // Only "<!--" and "<![CDATA[" are known "<!" forms, so a DOCTYPE, with its
                // internal subset, is refused here.
                if (startsWith("<!"))
                    return fail("document type declarations are not read");
                if (*p != '<')
                    return fail("text before the root element");
                break;
            }

            // A self-closing root leaves depth at 0, so the loop below does not run.
            if (! readTag())
                return failure;

            while (depth > 0)
            {
                if (p == end)
                    return fail("an element is not closed");

                if (*p == '&')
                {
                    if (! readEntity())
                        return failure;
                }
                else if (*p != '<')
                {
                    ++p;
                }
                else if (startsWith("</"))
                {
                    // Only nesting is counted: the closing tag's name is not compared with the
                    // open one.
                    if (! skipPast(">"))
                        return fail("a closing tag is not finished");
                    --depth;
                }
                else if (startsWith("<![CDATA["))
                {
                    // 9 is the length of "<![CDATA[".
                    p += 9;
                    if (! skipPast("]]>"))
                        return fail("a CDATA section is not closed");
                }
                else if (startsWith("<?") || startsWith("<!--"))
                {
                    if (! skipMarkup())
                        return failure;
                }
                else if (startsWith("<!"))
                {
                    return fail("unknown markup");
                }
                else if (! readTag())
                {
                    return failure;
                }
            }
            return juce::Result::ok();
        }

    private:
        const char* p;
        const char* const end;
        const XmlDocumentLimits& limits;
        // Current element nesting: raised by each start tag and lowered by each closing tag or
        // "/>".
        int depth = 0;
        // Counted over the whole document and never reset per tag, so maxAttributes bounds the
        // total.
        int attributes = 0;
        // Holds the message from the last setFailure; the bool-returning helpers leave it set, and
        // run returns it.
        juce::Result failure = juce::Result::ok();

        // Returning false lets callers write `return step() || setFailure(...)`.
        bool setFailure(const juce::String& message)
        {
            failure = juce::Result::fail(message);
            return false;
        }

        juce::Result fail(const juce::String& message)
        {
            setFailure(message);
            return failure;
        }

        bool startsWith(const char* literal) const noexcept
        {
            const auto length = std::strlen(literal);
            // The length check comes first, so memcmp never reads past `end`.
            return static_cast<size_t>(end - p) >= length && std::memcmp(p, literal, length) == 0;
        }

        // Folds only ASCII capitals, so "&AMP;" and "&Amp;" both match "amp;".
        bool startsWithIgnoringCase(const char* lowerCaseLiteral, size_t length) const noexcept
        {
            if (static_cast<size_t>(end - p) < length)
                return false;
            for (size_t i = 0; i < length; ++i)
            {
                const auto c = p[i];
                if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != lowerCaseLiteral[i])
                    return false;
            }
            return true;
        }

        // On failure p stays where it was; on success it lands just after the terminator.
        bool skipPast(const char* terminator) noexcept
        {
            const auto length = std::strlen(terminator);
            for (auto* q = p; static_cast<size_t>(end - q) >= length; ++q)
                if (std::memcmp(q, terminator, length) == 0)
                {
                    p = q + length;
                    return true;
                }
            return false;
        }

        // The parser's white space: the ASCII spaces (it also takes some others, which are
        // refused here).
        static bool isSpace(char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

        // ASCII only, so a name with any non-ASCII byte is refused as "unexpected character".
        static bool isNameChar(char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
        }

        void skipWhitespace() noexcept
        {
            while (p != end && isSpace(*p))
                ++p;
        }

        // A comment or a processing instruction, where p is at its "<".
        bool skipMarkup()
        {
            if (startsWith("<!--"))
            {
                p += 4;
                return skipPast("-->") || setFailure("a comment is not closed");
            }
            p += 2;
            return skipPast("?>") || setFailure("a processing instruction is not closed");
        }

        // White space with comments and processing instructions, as between attributes.
        bool skipWhitespaceAndMarkup()
        {
            for (;;)
            {
                skipWhitespace();
                if (! (startsWith("<!--") || startsWith("<?")))
                    return true;
                if (! skipMarkup())
                    return false;
            }
        }

        bool readName() noexcept
        {
            const auto* start = p;
            while (p != end && isNameChar(*p))
                ++p;
            return p != start;
        }

        // An element's start tag, from its "<" to its ">" or "/>".
        bool readTag()
        {
            // p is at the "<" on entry.
            ++p;
            if (! readName())
                return setFailure("a tag has no name");
            // Depth is counted before the tag is known to be self-closing. With maxDepth 2,
            // <a><b><c/> fails at c, which reaches depth 3.
            if (++depth > limits.maxDepth)
                return setFailure("elements are nested more than " + juce::String(limits.maxDepth) + " deep");

            for (;;)
            {
                if (! skipWhitespaceAndMarkup())
                    return false;
                if (p == end)
                    return setFailure("a tag is not finished");
                if (startsWith("/>"))
                {
                    p += 2;
                    // Self-closing undoes the increase made above.
                    --depth;
                    return true;
                }
                if (*p == '>')
                {
                    ++p;
                    return true;
                }
                if (! readName())
                    return setFailure("unexpected character in a tag");
                if (! skipWhitespaceAndMarkup())
                    return false;
                if (p == end || *p != '=')
                    return setFailure("an attribute has no value");
                ++p;
                if (! skipWhitespaceAndMarkup())
                    return false;
                if (p == end || (*p != '"' && *p != '\''))
                    return setFailure("an attribute value is not quoted");
                if (! readQuoted())
                    return false;
                // Counted after the value has been read, so the attribute that goes over the limit
                // is the one that fails.
                if (++attributes > limits.maxAttributes)
                    return setFailure("more than " + juce::String(limits.maxAttributes) + " attributes");
            }
        }

        bool readQuoted()
        {
            // Either quote character may open the value, and only the same one closes it.
            const auto quote = *p++;
            for (;;)
            {
                if (p == end)
                    return setFailure("an attribute value is not closed");
                if (*p == quote)
                {
                    ++p;
                    return true;
                }
                if (*p == '&')
                {
                    if (! readEntity())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
        }

        // The five named entities (any case, as the parser takes them) and character
        // references of at most 8 hex or 12 decimal digits naming a character.
        bool readEntity()
        {
            // p starts just after "&".
            ++p;
            for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = std::strlen(name);
                if (startsWithIgnoringCase(name, length))
                {
                    p += length;
                    return true;
                }
            }

            if (p == end || *p != '#')
                return setFailure("unknown entity");
            ++p;

            const bool hex = p != end && (*p == 'x' || *p == 'X');
            if (hex)
                ++p;

            juce::uint64 value = 0;
            int digits = 0;
            // Stops at ";" or at the end of the text; the checks below separate these two cases.
            for (; p != end && *p != ';'; ++p, ++digits)
            {
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(*p))
                                       : ((*p >= '0' && *p <= '9') ? *p - '0' : -1);
                // The digit count is tested before a digit is added, so a ninth hex digit or a
                // thirteenth decimal digit fails. The most that can be held is 999,999,999,999,
                // which fits easily in 64 bits.
                if (digit < 0 || digits >= (hex ? 8 : 12))
                    return setFailure("malformed character reference");
                value = value * (hex ? 16u : 10u) + static_cast<juce::uint64>(digit);
            }

            // Refuses a reference with no closing ";", with no digits ("&#;"), equal to zero, a
            // surrogate, or beyond U+10FFFF ("&#x110000;").
            if (p == end || digits == 0 || value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return setFailure("malformed character reference");
            ++p;
            return true;
        }
    };

    // The text up to its first zero byte, checked.
    juce::Result checkBytes(const char* utf8, size_t numBytes, const XmlDocumentLimits& limits, size_t& textLength)
    {
        textLength = 0;
        if (utf8 == nullptr)
            return juce::Result::fail("there is no text");
        // The size limit applies to all `numBytes`, before the text is cut at a zero byte.
        if (numBytes > limits.maxBytes)
            return juce::Result::fail("larger than " + juce::String(static_cast<juce::int64>(limits.maxBytes)) + " bytes");

        // Everything from the first zero byte on is ignored. For example, "abc\0xyz" with 7 bytes
        // gives a textLength of 3.
        const auto* zero = static_cast<const char*>(std::memchr(utf8, 0, numBytes));
        textLength = zero != nullptr ? static_cast<size_t>(zero - utf8) : numBytes;

        const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
        if (! isValidUtf8(bytes, bytes + textLength))
            return juce::Result::fail("not UTF-8 text");

        return LimitScanner(utf8, utf8 + textLength, limits).run();
    }

    juce::Result readBoundedFile(const juce::File& file, const XmlDocumentLimits& limits, juce::String& text)
    {
        juce::MemoryBlock data;
        bool truncated = false;
        // readRegularFile stops after maxBytes and flags `truncated` when the file holds more.
        if (const auto read = readRegularFile(file, limits.maxBytes, data, truncated); read.failed())
            return read;
        if (truncated)
            return juce::Result::fail("larger than " + juce::String(static_cast<juce::int64>(limits.maxBytes)) + " bytes");

        const auto* bytes = static_cast<const char*>(data.getData());
        const auto size = data.getSize();
        // UTF-16 text is converted first and then checked in its UTF-8 form, so the byte limit
        // applies to that form.
        if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian(bytes)
                          || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(bytes)))
        {
            text = juce::String::createStringFromData(bytes, static_cast<int>(size));
            return checkXmlDocumentLimits(text, limits);
        }

        // A UTF-8 byte order mark is skipped, so the first 3 bytes are neither checked nor parsed.
        const size_t skip = (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(bytes)) ? 3 : 0;
        size_t length = 0;
        const auto result = checkBytes(bytes + skip, size - skip, limits, length);
        // `text` is set only when every check has passed.
        if (result.wasOk())
            text = juce::String::fromUTF8(bytes + skip, static_cast<int>(length));
        return result;
    }
} // namespace

juce::Result checkXmlDocumentLimits(const char* utf8, size_t numBytes, const XmlDocumentLimits& limits)
{
    size_t length = 0;
    return checkBytes(utf8, numBytes, limits, length);
}

juce::Result checkXmlDocumentLimits(const juce::String& text, const XmlDocumentLimits& limits)
{
    // getNumBytesAsUTF8 excludes the terminating zero.
    return checkXmlDocumentLimits(text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

juce::Result checkXmlFileLimits(const juce::File& file, const XmlDocumentLimits& limits)
{
    juce::String text;
    // The text that was read is discarded; only the result matters here.
    return readBoundedFile(file, limits, text);
}

std::unique_ptr<juce::XmlElement> parseXmlWithinLimits(const juce::String& text, const XmlDocumentLimits& limits)
{
    // The parser runs only on text that has passed the limits.
    if (checkXmlDocumentLimits(text, limits).failed())
        return nullptr;
    return juce::XmlDocument(text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseXmlFileWithinLimits(const juce::File& file, const XmlDocumentLimits& limits,
                                                            juce::String* problem)
{
    juce::String text;
    if (const auto read = readBoundedFile(file, limits, text); read.failed())
    {
        if (problem != nullptr)
            *problem = read.getErrorMessage();
        return nullptr;
    }

    juce::XmlDocument document(text);
    auto root = document.getDocumentElement();
    // `problem` is optional. When given, it receives the read failure, the parser's own error, or
    // a fixed message when the parser names none.
    if (root == nullptr && problem != nullptr)
        *problem = document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                             : juce::String("it holds no XML element");
    return root;
}

} // namespace cmn
