// The vector operations the analyser layer draws with: NanoVG's, behind an interface so the
// drawing can also be recorded. NanoVGCanvas forwards to a NanoVG context.
#pragma once

#include <JuceHeader.h>

// Declared only, so including this header does not pull in NanoVG.
struct NVGcontext;

namespace peq
{
// Calls follow NanoVG's model. A path is begun with beginPath, built with moveTo, lineTo,
// bezierTo, rect and closePath, then filled or stroked with the paint and width set beforehand.
// save and restore bracket that state, scissor included.
class VectorCanvas
{
public:
    virtual ~VectorCanvas() = default;

    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void intersectScissor(float x, float y, float w, float h) = 0;

    virtual void beginPath() = 0;
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
    virtual void closePath() = 0;
    // The direction is passed through unchanged as NanoVG's winding value.
    virtual void pathWinding(int direction) = 0;
    virtual void rect(float x, float y, float w, float h) = 0;

    virtual void fillColour(juce::Colour colour) = 0;
    virtual void fillLinearGradient(float x0, float y0, float x1, float y1, juce::Colour from, juce::Colour to) = 0;
    virtual void fill() = 0;
    virtual void strokeColour(juce::Colour colour) = 0;
    virtual void strokeWidth(float width) = 0;
    virtual void stroke() = 0;
};

class NanoVGCanvas : public VectorCanvas
{
public:
    // The canvas neither owns nor checks the context; it must stay valid for as long as the canvas
    // is drawn with.
    explicit NanoVGCanvas(NVGcontext* context) : nvg(context) {}

    void save() override;
    void restore() override;
    void intersectScissor(float x, float y, float w, float h) override;
    void beginPath() override;
    void moveTo(float x, float y) override;
    void lineTo(float x, float y) override;
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) override;
    void closePath() override;
    void pathWinding(int direction) override;
    void rect(float x, float y, float w, float h) override;
    void fillColour(juce::Colour colour) override;
    void fillLinearGradient(float x0, float y0, float x1, float y1, juce::Colour from, juce::Colour to) override;
    void fill() override;
    void strokeColour(juce::Colour colour) override;
    void strokeWidth(float width) override;
    void stroke() override;

private:
    NVGcontext* nvg;
};
} // namespace peq
