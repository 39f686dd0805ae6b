// What the equaliser display tests share: the two parameter trees with a controller over them,
// the product's style record, and a canvas that records what the analyser layer draws.
#pragma once

#include "eq_editor/ProEqPanel.h"
#include "eq_editor/VectorCanvas.h"
#include "product/processor/band_params/BandParameters.h"
#include "tests/engine/eq/EqTestTrees.h"

#include <JuceHeader.h>
#include <memory>
#include <string>
#include <vector>

namespace eqtest
{
// Built with scheme 0 and base 18, then set to scheme 1 and base 14 as the program does.
inline std::unique_ptr<peq::UIBase> productStyle()
{
    auto style = std::make_unique<peq::UIBase>(0, 18.0f);
    style->colourSchemeIndex = 1;
    style->baseSize = 14.0f;
    style->accent = juce::Colour(0xff42a2c8);
    style->barAlpha = 0.75f;
    style->barAlphaHover = 1.0f;
    return style;
}

struct EqModel
{
    EqTestTrees trees;
    peq::ProEqController<float> controller { trees.params, trees.view };
    std::unique_ptr<peq::UIBase> style = productStyle();

    EqModel()
    {
        controller.processor->prepare(48000.0, 512);
        controller.writeStartingBands();
    }

    void setBand(int band, const char* name, float plainValue)
    {
        trees.setPlain(trees.params, juce::String(makeBandParamID(name, (unsigned long) band)), plainValue);
    }

    void setView(const char* id, float plainValue) { trees.setPlain(trees.view, id, plainValue); }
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
