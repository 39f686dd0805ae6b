// Structural damage to an XML document for the fuzz tests: elements repeated, dropped or
// wrapped one level deeper, attributes multiplied, and, as text, nesting far past anything the
// program writes and padding past the size bound.
#pragma once

#include <JuceHeader.h>

namespace sorvane_test
{

namespace detail
{
    inline void collectElements(juce::XmlElement& e, juce::Array<juce::XmlElement*>& all)
    {
        all.add(&e);
        for (auto* child : e.getChildIterator())
            if (! child->isTextElement())
                collectElements(*child, all);
    }

    // Byte offsets of the "<" of every tag after the root's start tag.
    inline juce::Array<int> tagStarts(const juce::String& text)
    {
        juce::Array<int> starts;
        bool rootSeen = false;
        for (int i = text.indexOfChar('<'); i >= 0; i = text.indexOfChar(i + 1, '<'))
        {
            if (text[i + 1] == '?')
                continue;
            if (rootSeen)
                starts.add(i);
            rootSeen = true;
        }
        return starts;
    }
} // namespace detail

// `levels` empty elements nested in each other, as text.
inline juce::String nestedElements(int levels, const char* name = "d")
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < levels; ++i)
        text << "<" << name << ">";
    for (int i = 0; i < levels; ++i)
        text << "</" << name << ">";
    return text.toUTF8();
}

inline juce::String mutateXmlStructure(const juce::XmlElement& seed, juce::Random& rng)
{
    juce::XmlElement root(seed);

    for (int n = 1 + rng.nextInt(3); --n >= 0;)
    {
        juce::Array<juce::XmlElement*> all;
        detail::collectElements(root, all);
        auto* e = all[rng.nextInt(all.size())];
        const int children = e->getNumChildElements();
        auto* child = children > 0 ? e->getChildElement(rng.nextInt(children)) : nullptr;

        switch (rng.nextInt(4))
        {
            case 0: // a repeated element
                if (child != nullptr)
                    e->insertChildElement(new juce::XmlElement(*child), rng.nextInt(children + 1));
                break;
            case 1: // a missing element
                if (child != nullptr)
                    e->removeChildElement(child, true);
                break;
            case 2: // an element one level deeper than expected
                if (child != nullptr)
                {
                    auto* wrapper = new juce::XmlElement("wrap");
                    wrapper->addChildElement(new juce::XmlElement(*child));
                    e->replaceChildElement(child, wrapper);
                }
                break;
            default: // more attributes, repeated names included
            {
                const int counts[] = { 1, 40, 600 };
                const int count = counts[rng.nextInt(3)];
                for (int i = 0; i < count; ++i)
                    e->setAttribute("x" + juce::String(rng.nextInt(count)), i);
                break;
            }
        }
    }

    auto text = root.toString(juce::XmlElement::TextFormat().singleLine());

    const auto starts = detail::tagStarts(text);
    if (starts.isEmpty())
        return text;
    const auto at = starts[rng.nextInt(starts.size())];
    switch (rng.nextInt(4))
    {
        case 0: // nesting at an element boundary
        {
            const int levels[] = { 8, 40, 100, 30000 };
            return text.substring(0, at) + nestedElements(levels[rng.nextInt(4)]) + text.substring(at);
        }
        case 1: // padding past the size bound
            return text.substring(0, at) + juce::String::repeatedString(" ", rng.nextBool() ? 100 : 1100 * 1024)
                 + text.substring(at);
        default:
            return text;
    }
}

} // namespace sorvane_test
