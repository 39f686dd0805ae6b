#pragma once

#include <JuceHeader.h>

#include <initializer_list>

namespace cmn
{

// Drawing and button layout shared by the preset questions.
struct PresetQuestionLayout
{
    // Fills the question's background, draws the translucent question-mark icon on the left
    // and the message to its right.
    static void paintQuestion(juce::Graphics& g, int width, int height, const juce::String& message,
                              int maximumLines, float minimumHorizontalScale);

    // Places the buttons left to right along the bottom edge on a grid of `units` columns:
    // two columns of margin, then each button three columns wide with one column between.
    static void layoutButtons(int width, int height, int units, std::initializer_list<juce::Component*> buttons);
};

} // namespace cmn
