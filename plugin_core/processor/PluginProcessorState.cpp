// The parameter-state element, the state document and the editor values it carries.

#include "plugin_core/processor/PluginProcessor.h"

#include "plugin_core/processor/ParameterValueCheck.h"
#include "plugin_core/processor/XmlDocumentLimits.h"
#include "plugin_core/resources/FrameworkKeys.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace cmn
{

namespace
{
    constexpr juce::uint32 documentMagic = 0x21324356; // "VC2!" read as little-endian
    constexpr int headerSize = 8;

    // Parses a state document: magic, 32-bit little-endian text length, UTF-8 text, zero byte.
    // A document that is too short, carries another magic, has no text, claims more text than
    // it holds, whose text is not UTF-8 or is too large or too deeply nested yields nothing.
    std::unique_ptr<juce::XmlElement> parseStateDocument(const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= headerSize)
            return {};

        const auto* bytes = static_cast<const char*>(data);
        if (juce::ByteOrder::littleEndianInt(bytes) != documentMagic)
            return {};

        const auto length = juce::ByteOrder::littleEndianInt(bytes + 4);
        if (length == 0 || length > static_cast<juce::uint32>(sizeInBytes - headerSize))
            return {};

        // The text must be well-formed UTF-8 (JUCE's string code miscounts malformed sequences
        // and can write past its buffers) and small and flat enough for the recursive parser.
        const auto* text = bytes + headerSize;
        if (checkXmlDocumentLimits(text, length).failed())
            return {};

        return juce::parseXML(juce::String::fromUTF8(text, static_cast<int>(::strnlen(text, length))));
    }

    // The n-th child element, text nodes not counted.
    juce::XmlElement* getElementChild(const juce::XmlElement& parent, int index)
    {
        for (auto* child : parent.getChildIterator())
            if (! child->isTextElement() && index-- == 0)
                return child;
        return nullptr;
    }

    juce::RangedAudioParameter* asRanged(juce::AudioProcessorParameter* parameter)
    {
        return dynamic_cast<juce::RangedAudioParameter*>(parameter);
    }

    // Equal when identical, when the difference is at most the smallest normal float, or at
    // most the larger magnitude times the float epsilon.
    bool valuesMatch(float a, float b) noexcept
    {
        if (a == b)
            return true;
        const auto difference = std::abs(a - b);
        return difference <= std::numeric_limits<float>::min()
            || difference <= std::numeric_limits<float>::epsilon() * juce::jmax(std::abs(a), std::abs(b));
    }
} // namespace

//==============================================================================
void PluginProcessor::flushParameterState()
{
    parameters.copyState();
}

void PluginProcessor::writeStateToXml(juce::XmlElement& element)
{
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            element.setAttribute(withId->paramID, static_cast<double>(parameter->getValue()));

    element.setAttribute(keys::uid, currentPresetUid);
}

void PluginProcessor::readStateFromXml(const juce::XmlElement& element)
{
    for (auto* parameter : getParameters())
        if (auto* ranged = asRanged(parameter))
            parameter->setValueNotifyingHost(readNormalisedParameterValue(element, *ranged));

    const auto uid = element.getStringAttribute(keys::uid);
    if (uid.isNotEmpty())
        currentPresetUid = uid;
}

bool PluginProcessor::isStateEqualTo(const juce::XmlElement& element)
{
    for (auto* parameter : getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter);
        if (withId == nullptr)
            continue;

        if (! element.hasAttribute(withId->paramID))
            return false;

        const auto stored = static_cast<float>(element.getDoubleAttribute(withId->paramID));
        if (! valuesMatch(parameter->getValue(), stored))
            return false;
    }
    return true;
}

//==============================================================================
void PluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::XmlElement root("state");

    const auto params = parameters.copyState();
    if (params.isValid())
        if (auto xml = params.createXml())
            root.prependChildElement(xml.release());

    auto other = otherParameters.copyState().createXml();
    if (other == nullptr)
        other = std::make_unique<juce::XmlElement>("otherState");

    other->setAttribute("preset_uid", currentPresetUid);
    other->setAttribute("wnd.x", editorWidth);
    other->setAttribute("wnd.y", editorHeight);
    other->setAttribute("ctrl.x", static_cast<double>(controlPanelX));
    other->setAttribute("ctrl.y", static_cast<double>(controlPanelY));
    other->setAttribute("ctrl.min", controlPanelCollapsed ? 1 : 0);
    other->setAttribute("b_state", bState ? 1 : 0);
    if (saveStateHook)
        saveStateHook(*other);
    root.insertChildElement(other.release(), 1);

    root.addChildElement(new juce::XmlElement(stateA));
    root.addChildElement(new juce::XmlElement(stateB));

    copyXmlToBinary(root, destData);
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto root = parseStateDocument(data, sizeInBytes);
    if (root == nullptr || ! root->hasTagName("state"))
        return;

    undoManager.clearUndoHistory();

    if (auto* params = getElementChild(*root, 0))
    {
        applyStoredParameterTree(*params);

        if (auto* other = getElementChild(*root, 1))
        {
            readEditorState(*other);

            if (auto* a = getElementChild(*root, 2))
            {
                stateA = *a;
                if (auto* b = getElementChild(*root, 3))
                    stateB = *b;
            }
        }
    }

    undoManager.clearUndoHistory();
}

void PluginProcessor::applyStoredParameterTree(const juce::XmlElement& paramsElement)
{
    auto tree = juce::ValueTree::fromXml(paramsElement);
    if (! tree.isValid())
        return;

    // Every stored value passes the shared check before the parameters see it.
    static const juce::Identifier idProperty("id"), valueProperty("value");
    for (auto child : tree)
    {
        auto* parameter = parameters.getParameter(child.getProperty(idProperty).toString());
        if (parameter != nullptr && child.hasProperty(valueProperty))
            child.setProperty(valueProperty, readPlainParameterValue(child.getProperty(valueProperty), *parameter), nullptr);
    }

    parameters.replaceState(tree);
}

void PluginProcessor::readEditorState(const juce::XmlElement& otherStateElement)
{
    currentPresetUid = otherStateElement.getStringAttribute("preset_uid");
    editorWidth = otherStateElement.getIntAttribute("wnd.x", -1);
    editorHeight = otherStateElement.getIntAttribute("wnd.y", -1);

    // Fractions of the main panel: a value that is missing or not a number leaves the
    // position as it is.
    const auto readFraction = [&](const char* name, float& target) {
        if (otherStateElement.hasAttribute(name))
            target = checkStoredParameterValue(otherStateElement.getDoubleAttribute(name), 0.0f, 1.0f)
                         .value_or(target);
    };
    readFraction("ctrl.x", controlPanelX);
    readFraction("ctrl.y", controlPanelY);

    controlPanelCollapsed = otherStateElement.getBoolAttribute("ctrl.min");
    bState = otherStateElement.getBoolAttribute("b_state");

    if (loadStateHook)
    {
        juce::XmlElement copy(otherStateElement);
        loadStateHook(copy);
    }
}

} // namespace cmn
