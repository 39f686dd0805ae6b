// Binds a dragger's two coordinates to two parameters: the handle follows the parameters, and a
// drag writes them inside change gestures that open one undo transaction for the whole drag.
#pragma once

#include "eq_editor/Dragger.h"

#include <JuceHeader.h>
#include <atomic>

namespace peq
{
class DraggerParameterAttach : public Dragger::Listener
{
public:
    DraggerParameterAttach(juce::RangedAudioParameter& xParameter, juce::NormalisableRange<float> xRange,
                           juce::RangedAudioParameter& yParameter, juce::NormalisableRange<float> yRange,
                           Dragger& dragger, juce::UndoManager* undoManager);
    ~DraggerParameterAttach() override;

    void sendInitialUpdate();

    // Places the handle for a plain value of the x or the y parameter.
    void applyX(float plainValue);
    void applyY(float plainValue);

    void draggerMoved(Dragger*) override;
    void draggerDragStarted(Dragger*) override;
    void draggerDragEnded(Dragger*) override;
    void draggerHoverStarted(Dragger*) override {}
    void draggerHoverEnded(Dragger*) override {}

    std::atomic<bool> xEnabled { true }, yEnabled { true };

private:
    static float toNormalised(const juce::NormalisableRange<float>& range, float plainValue);
    static void write(juce::RangedAudioParameter& parameter, const juce::NormalisableRange<float>& range, float coordinate);

    Dragger& dragger;
    juce::RangedAudioParameter& xParameter;
    juce::RangedAudioParameter& yParameter;
    juce::NormalisableRange<float> xRange, yRange;
    juce::ParameterAttachment xAttachment, yAttachment;

    JUCE_DECLARE_NON_COPYABLE(DraggerParameterAttach)
};
} // namespace peq
