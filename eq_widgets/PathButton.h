// The equaliser library's icon button: a vector icon stretched into the centre of a control body,
// pressed while held or toggled on.
#pragma once

#include "eq_widgets/UIBase.h"

#include <JuceHeader.h>
#include <memory>

namespace peq
{
class PathButton : public juce::Button
{
public:
    PathButton(const juce::String& name, UIBase& style);

    // Loads the icon from JUCE's serialised path data and stores its colour.
    void setPathData(const void* data, size_t numBytes, juce::Colour iconColour);

    void setOnColour(juce::Colour colour) { onColour = colour; repaint(); }
    void setBackground(juce::Colour colour);

    // The square the icon is placed in, before the margins: centred, side min(width, height).
    static juce::Rectangle<float> iconSquare(float width, float height);
    // The icon area inside that square after the margins.
    juce::Rectangle<float> iconArea() const;

    const juce::Path& getIcon() const noexcept { return icon; }

protected:
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

private:
    UIBase* style;
    juce::Colour iconColour { 0x00000000 };
    juce::Colour onColour { 0x00000000 };
    juce::Colour background { 0x00000000 };
    juce::Path icon;
    juce::Rectangle<float> iconBounds;
    float marginX = 0.3f, marginY = 0.3f;

    JUCE_DECLARE_NON_COPYABLE(PathButton)
};

std::unique_ptr<PathButton> makePathButton(const char* name, UIBase& style);

} // namespace peq
