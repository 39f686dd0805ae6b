// What the equaliser display tests share: the two parameter trees with a controller over them,
// the product's style record, a panel fixture and a canvas that records what the analyser layer
// draws.
#pragma once

#include "eq_editor/ProEqPanel.h"
#include "eq_editor/VectorCanvas.h"
#include "engine/eq/constants/BandParamIDs.h"
#include "product/processor/band_params/BandParameters.h"
#include "tests/engine/eq/EqTestTrees.h"
#include "tests/eq_widgets/WidgetTestSupport.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace eqtest
{
using widgettest::productStyle;

// The product's own band parameters, with their names, labels and automation flags.
inline juce::AudioProcessorValueTreeState::ParameterLayout productBandLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (auto& p : createSideChainBandParameters())
        layout.add(std::move(p));
    return layout;
}

struct EqModel
{
    EqTestTrees trees { productBandLayout() };
    peq::ProEqController<float> controller { trees.params, trees.view };
    std::unique_ptr<peq::UIBase> style = productStyle();

    EqModel()
    {
        controller.processor->prepare(48000.0, 512);
        controller.writeStartingBands();
    }

    void setBand(int band, const char* name, float plainValue)
    {
        trees.setPlain(trees.params, juce::String(peq::makeBandParamID(name, (unsigned long) band)), plainValue);
    }

    void setView(const char* id, float plainValue) { trees.setPlain(trees.view, id, plainValue); }
};

// A panel over an undisplayed top component: no OpenGL context comes up, everything else runs.
struct PanelFixture : ::testing::Test
{
    EqModel model;
    juce::Component top;
    juce::Render3DManager renderer { top };
    std::unique_ptr<peq::ProEqPanel> panel;

    void makePanel(int w = 776, int h = 279)
    {
        panel = std::make_unique<peq::ProEqPanel>(renderer, model.controller, *model.style);
        top.setBounds(0, 0, w, h);
        top.addAndMakeVisible(*panel);
        panel->setBounds(0, 0, w, h);
    }

    void TearDown() override { panel.reset(); }
};

// One recorded canvas call: its name, its numbers and its colour.
struct CanvasCall
{
    std::string name;
    std::vector<float> args;
    juce::Colour colour, colour2;
};

struct RecordingCanvas : peq::VectorCanvas
{
    std::vector<CanvasCall> calls;

    void add(std::string name, std::vector<float> args = {}, juce::Colour c = {}, juce::Colour c2 = {})
    {
        calls.push_back({ std::move(name), std::move(args), c, c2 });
    }

    void save() override { add("save"); }
    void restore() override { add("restore"); }
    void intersectScissor(float x, float y, float w, float h) override { add("scissor", { x, y, w, h }); }
    void beginPath() override { add("beginPath"); }
    void moveTo(float x, float y) override { add("moveTo", { x, y }); }
    void lineTo(float x, float y) override { add("lineTo", { x, y }); }
    void bezierTo(float a, float b, float c, float d, float x, float y) override { add("bezierTo", { a, b, c, d, x, y }); }
    void closePath() override { add("closePath"); }
    void pathWinding(int d) override { add("winding", { (float) d }); }
    void rect(float x, float y, float w, float h) override { add("rect", { x, y, w, h }); }
    void fillColour(juce::Colour c) override { add("fillColour", {}, c); }
    void fillLinearGradient(float x0, float y0, float x1, float y1, juce::Colour a, juce::Colour b) override
    {
        add("gradient", { x0, y0, x1, y1 }, a, b);
    }
    void fill() override { add("fill"); }
    void strokeColour(juce::Colour c) override { add("strokeColour", {}, c); }
    void strokeWidth(float w) override { add("strokeWidth", { w }); }
    void stroke() override { add("stroke"); }

    std::vector<CanvasCall> named(const std::string& name) const
    {
        std::vector<CanvasCall> out;
        for (auto& c : calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }
};

// Sets every display value of an analyser channel and marks it new.
inline void setSpectrum(peq::AnalyzerChannel<float>& channel, const std::function<float(int)>& dbAt)
{
    const juce::ScopedLock sl(channel.resultLock);
    for (int k = 0; k < (int) channel.displayCurve.size(); ++k)
        channel.displayCurve[(size_t) k] = dbAt(k);
    channel.newData = true;
}
} // namespace eqtest
