#pragma once
// A processor with the kinds of parameter the knobs and switches are bound to: a linear one, a
// skewed one and a two-state one; plus a record of every change gesture.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <vector>

#include "plugin_core/processor/PluginProcessor.h"
#include "tests/controls/strip/StripPng.h"

namespace param_test
{
class ParamTestProcessor : public cmn::PluginProcessor,
                           private juce::AudioProcessorParameter::Listener
{
public:
    ParamTestProcessor()
        : cmn::PluginProcessor ([] (ParameterLayout& layout)
          {
              const auto oneDecimal = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                  [] (float v, int) { return juce::String (v, 1); });
              layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                       juce::NormalisableRange<float> (-60.0f, 12.0f), -18.0f, oneDecimal));
              juce::NormalisableRange<float> ratio (1.0f, 20.0f);
              ratio.setSkewForCentre (4.0f);
              layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "ratio", 1 }, "Ratio", ratio, 2.0f, oneDecimal));
              layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "power", 1 }, "Power", false));
          })
    {
        for (auto* p : getParameters())
            p->addListener (this);
    }

    ~ParamTestProcessor() override
    {
        for (auto* p : getParameters())
            p->removeListener (this);
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *parameters.getParameter (id); }

    // "+" for a gesture start, "-" for its end, "=" for a value change, in order.
    std::string events;

    void handlePrepareToPlay (double, int) override {}
    void handleReleaseResources() override {}
    void handleProcessBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::String getManualUrl() const override { return {}; }
    int getLogoResourceId() const override { return 1; }
    juce::String getPresetFileExtension() const override { return ".param_test"; }
    bool installFactoryPresets (const juce::File&, cmn::FactoryPresetWrite) override { return true; }
    bool hasDamagedFactoryPresets (const juce::File&) override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

private:
    void parameterValueChanged (int, float) override { events += "="; }
    void parameterGestureChanged (int, bool starting) override { events += starting ? "+" : "-"; }
};

// A film strip of `frames` solid-colour frames of 10 x 10, under a cache key of its own.
inline cmn::ControlImageStrip* solidStrip (int frames, juce::Rectangle<int> imageBounds = { 0, 0, 10, 10 })
{
    using namespace strip_test;
    static juce::int64 key = 5000;
    const auto png = pngWith (stripImage (10, 10 * frames, 10, 10), { keyword ("frame_w=10"), keyword ("frame_h=10") });
    return new cmn::ControlImageStrip (++key, png.getData(), (int) png.getSize(), { 0, 0, 1, 1 }, imageBounds);
}

// A mouse event on a component at a local position.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, p, now, clicks, false);
}
// Puts a control in a window of its own and moves the mouse onto it at a local position through
// the window's peer, as the windowing system would: the mouse source then has the control under
// it and hover state follows.
inline void hover (juce::Component& c, juce::Point<float> p)
{
    if (c.getPeer() == nullptr)
    {
        c.setTopLeftPosition (0, 0);
        c.addToDesktop (0);
        c.setVisible (true);
    }
    c.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, {},
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}
// A frame drawn at alpha 230 over nothing (the snapshot stores it premultiplied: a step off).
inline void expectFadedTo230 (juce::Colour drawn, juce::Colour frame)
{
    EXPECT_NEAR (drawn.getAlpha(), 230, 1) << "hovered";
    EXPECT_NEAR (drawn.getRed(), frame.getRed(), 2);
    EXPECT_NEAR (drawn.getGreen(), frame.getGreen(), 2);
    EXPECT_NEAR (drawn.getBlue(), frame.getBlue(), 2);
}
} // namespace param_test
