/*
 * Scans the UTF-8 bytes once, looking only at what follows each '<', rather than parsing.
 * Comments, CDATA sections and processing instructions are skipped whole, and any other '<!' is
 * refused. A closing tag lowers the depth, and every other tag raises it unless it ends in '/>'.
 * The byte limit is checked before the text is copied.
 */
#include "standalone/XmlDocumentCheck.h"

#include <cstring>

namespace cmn
{

namespace
{
    constexpr size_t maximumBytes = 16 * 1024 * 1024;
    constexpr int maximumDepth = 64;
    constexpr int maximumAttributes = 1024;
}

juce::String xmlDocumentProblem(const juce::String& text)
{
    const auto bytes = text.getNumBytesAsUTF8();
    if (bytes > maximumBytes)
        return "the document has " + juce::String((juce::int64) bytes) + " bytes, more than "
               + juce::String((juce::int64) maximumBytes);

    const auto utf8 = text.toStdString();
    const auto size = utf8.size();
    int depth = 0;

    for (size_t i = 0; i < size; ++i)
    {
        if (utf8[i] != '<')
            continue;

        auto startsWith = [&](const char* word)
        {
            return utf8.compare(i, std::strlen(word), word) == 0;
        };
        auto skipPast = [&](const char* end)
        {
            const auto at = utf8.find(end, i);
            // i is left on the terminator's last byte so that the loop's ++i moves past it; a
            // construct without its terminator ends the scan.
            i = at == std::string::npos ? size : at + std::strlen(end) - 1;
        };

        if (startsWith("<!--"))           { skipPast("-->"); continue; }
        if (startsWith("<![CDATA["))      { skipPast("]]>"); continue; }
        if (startsWith("<?"))             { skipPast("?>"); continue; }
        if (startsWith("<!"))             return "the document declares a document type";

        if (startsWith("</"))
        {
            --depth;
            skipPast(">");
            continue;
        }

        // An opening tag: count its attributes (one '=' outside quotes each) up to its end.
        int attributes = 0;
        char quote = 0;
        size_t j = i + 1;
        // A '>' or '=' inside quotes is ignored, so a quoted value can neither end the tag nor add
        // an attribute.
        for (; j < size; ++j)
        {
            const char c = utf8[j];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '=')
                ++attributes;
            else if (c == '>')
                break;
        }

        if (attributes > maximumAttributes)
            return "an element has " + juce::String(attributes) + " attributes, more than "
                   + juce::String(maximumAttributes);

        // A tag that runs to the end of the text counts as an opening tag. For example,
        // <a><b/></a> reaches depth 1 only.
        const bool selfClosing = j < size && j > i && utf8[j - 1] == '/';
        if (! selfClosing && ++depth > maximumDepth)
            return "its elements are nested more than " + juce::String(maximumDepth) + " deep";
        i = j;
    }

    return {};
}

} // namespace cmn
