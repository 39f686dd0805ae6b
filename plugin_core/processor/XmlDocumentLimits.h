#pragma once

#include <JuceHeader.h>

#include <cstddef>
#include <memory>

namespace cmn
{

// Bounds for an XML document read from outside (a preset, a state document, a settings file).
// JUCE's XML parser recurses once per nesting level and keeps attribute names in a sorted
// string pool, so a deeply nested or attribute-flooded document crashes it or stalls it for
// minutes. Every document the program stores is flat: a preset is one element, a state
// document a few levels, a settings file one element with a list of values.
struct XmlDocumentLimits
{
    size_t maxBytes = 1024 * 1024;
    int maxDepth = 32;      // elements open at once, the root counted
    int maxAttributes = 4096; // in the whole document
};

// Checks a UTF-8 text before it goes to JUCE's parser. The check is a strict scanner of the
// part of XML that JUCE writes and reads the same way: a document it accepts is read by
// JUCE exactly as scanned, so the counts hold for what the parser will build. It refuses a
// text over the size, depth or attribute bounds, a document type declaration (its entities
// can read other files and expand into elements), entities other than the five named ones
// and well-formed character references, and markup it cannot follow. A text ends at its first
// zero byte, as it does for the parser. The failure message says which rule was broken.
juce::Result checkXmlDocumentLimits(const char* utf8, size_t numBytes, const XmlDocumentLimits& limits = {});
juce::Result checkXmlDocumentLimits(const juce::String& text, const XmlDocumentLimits& limits = {});

// Reads at most maxBytes + 1 bytes of a file and checks them; a file that cannot be read, is
// not a regular file (readRegularFile) or is larger than maxBytes fails.
juce::Result checkXmlFileLimits(const juce::File& file, const XmlDocumentLimits& limits = {});

// Parses a text or a file only when it passes the check; null otherwise, or when it is not
// well-formed. A file is read once, and only when it is a regular file (readRegularFile; a
// byte-order mark is honoured as by XmlDocument::parse). `problem`, when given, learns why a
// file gave no document.
std::unique_ptr<juce::XmlElement> parseXmlWithinLimits(const juce::String& text, const XmlDocumentLimits& limits = {});
std::unique_ptr<juce::XmlElement> parseXmlFileWithinLimits(const juce::File& file, const XmlDocumentLimits& limits = {},
                                                            juce::String* problem = nullptr);

} // namespace cmn
