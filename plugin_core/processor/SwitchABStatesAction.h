#pragma once

// Included by PluginProcessor.h after the processor's declaration.

namespace cmn
{

// Makes the other A/B state live. Made from the processor, it takes a snapshot of the live
// parameters and a copy of the other element; perform and undo only swap those in, so redo
// repeats exactly what perform did. Both directions broadcast "ABSC".
class PluginProcessor::SwitchABStatesAction : public juce::UndoableAction
{
public:
    explicit SwitchABStatesAction(PluginProcessor& processor);

    bool perform() override;
    bool undo() override;

    PluginProcessor& processor;
    const bool fromB;
    juce::XmlElement* const currentSlot;
    juce::XmlElement otherCopy;
    juce::XmlElement snapshot { "ab_state" };
};

} // namespace cmn
