#pragma once

// Included by PluginProcessor.h after the processor's declaration.

namespace cmn
{

// Copies the current A/B element over the other one. The current element is refreshed from
// the live parameters when the action is made (outside the undo history). Changes no
// parameter, neither bState nor the preset uid, and sends no message.
class PluginProcessor::CopyABStatesAction : public juce::UndoableAction
{
public:
    explicit CopyABStatesAction(PluginProcessor& processor);

    bool perform() override;
    bool undo() override;

    PluginProcessor& processor;
    juce::XmlElement* const target;
    juce::XmlElement newContent { "ab_state" };
    juce::XmlElement oldContent { "ab_state" };
};

} // namespace cmn
