#pragma once

#include <JuceHeader.h>

namespace cmn
{

// Looks at an XML text before JUCE's recursive parser is given it: too many bytes, elements
// nested too deeply, too many attributes on one element, or a document type declaration (which
// could define entities) make it unfit. Returns why, or an empty string when the text may be
// parsed.
juce::String xmlDocumentProblem(const juce::String& text);

} // namespace cmn
