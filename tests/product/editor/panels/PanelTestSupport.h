// The product's processor under a small editor of the tests' own: the panels need of the
// editor only its processor, its renderer and the menu parent. HOME points at a temporary
// folder so the editor's preset manager never touches the real one.
#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor_frame/editor/PluginEditor.h"
#include "product/processor/SorvaneProcessor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedStandalone.h"

namespace panel_test
{
class PanelEditor : public cmn::PluginEditor
{
public:
    explicit PanelEditor(cmn::PluginProcessor& p) : cmn::PluginEditor(p) { setSize(1200, 700); }
    cmn::PluginControlPanel* createControlPanel() override { return nullptr; }
};

using sorvane_test::ScopedStandalone;

inline juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> pos)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, {},
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                            juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, false);
}

// The component and its children painted on a transparent image at scale 1.
inline juce::Image snapshot(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
    return image;
}

// Colours equal within `tolerance` per channel (blending rounds differently by renderer).
inline bool near(juce::Colour a, juce::Colour b, int tolerance = 1)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* h = std::getenv("HOME"))
            savedHome = h;
        home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("sorvane_panels_" + juce::Uuid().toString());
        home.createDirectory();
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<SorvaneProcessor>();
        processor->setRateAndBufferSizeDetails(48000.0, 512);
        processor->prepareToPlay(48000.0, 512);
        editor = std::make_unique<PanelEditor>(*processor);
    }

    void TearDown() override
    {
        closePanels();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        processor->releaseResources();
        processor.reset();
        ::setenv("HOME", savedHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    // Deletes the fixture's panels before the editor goes.
    virtual void closePanels() {}

    float plain(const juce::String& id) { return processor->parameters.getRawParameterValue(id)->load(); }

    void setPlain(const juce::String& id, float value)
    {
        auto* parameter = processor->parameters.getParameter(id);
        ASSERT_NE(parameter, nullptr) << id;
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    juce::String savedHome;
    juce::File home;
    std::unique_ptr<SorvaneProcessor> processor;
    std::unique_ptr<PanelEditor> editor;
};
} // namespace panel_test
