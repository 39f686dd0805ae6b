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
#include "tests/eq_widgets/WidgetTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedStandalone.h"
#include "tests/support/TemporaryHome.h"

namespace panel_test
{
using widgettest::mouseEvent;
using widgettest::near;
using widgettest::snapshot;

class PanelEditor : public cmn::PluginEditor
{
public:
    explicit PanelEditor(cmn::PluginProcessor& p) : cmn::PluginEditor(p) { setSize(1200, 700); }
    cmn::PluginControlPanel* createControlPanel() override { return nullptr; }
};

using sorvane_test::ScopedStandalone;

// How many pixels of `area` in the image are brighter than `brightness` (text, lit bars).
inline int brightPixels(const juce::Image& image, juce::Rectangle<int> area, float brightness)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt(x, y).getBrightness() > brightness ? 1 : 0;
    return count;
}

class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = temporaryHome.enter("sorvane_panels_");
        processor = std::make_unique<SorvaneProcessor>();
        processor->setRateAndBufferSizeDetails(48000.0, 512);
        processor->prepareToPlay(48000.0, 512);
        editor = std::make_unique<PanelEditor>(*processor);
    }

    void TearDown() override
    {
        closePanels();
        editor.reset();
        sorvane_test::flushMessages(20);
        processor->releaseResources();
        processor.reset();
        temporaryHome.leave();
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

    sorvane_test::TemporaryHome temporaryHome;
    juce::File home;
    std::unique_ptr<SorvaneProcessor> processor;
    std::unique_ptr<PanelEditor> editor;
};
} // namespace panel_test
