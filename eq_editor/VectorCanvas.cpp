/*
 * Passes every canvas call straight to the matching NanoVG function on the context given at
 * construction. Colours are converted channel by channel into NanoVG colours.
 */
#include "eq_editor/VectorCanvas.h"

#include <nanovg.h>

namespace peq
{
namespace
{
NVGcolor toNvg(juce::Colour c)
{
    // Each of the four channels, alpha included, goes over as a byte from 0 to 255.
    return nvgRGBA(c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
}
} // namespace

void NanoVGCanvas::save() { nvgSave(nvg); }
void NanoVGCanvas::restore() { nvgRestore(nvg); }
void NanoVGCanvas::intersectScissor(float x, float y, float w, float h) { nvgIntersectScissor(nvg, x, y, w, h); }
void NanoVGCanvas::beginPath() { nvgBeginPath(nvg); }
void NanoVGCanvas::moveTo(float x, float y) { nvgMoveTo(nvg, x, y); }
void NanoVGCanvas::lineTo(float x, float y) { nvgLineTo(nvg, x, y); }
void NanoVGCanvas::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) { nvgBezierTo(nvg, c1x, c1y, c2x, c2y, x, y); }
void NanoVGCanvas::closePath() { nvgClosePath(nvg); }
void NanoVGCanvas::pathWinding(int direction) { nvgPathWinding(nvg, direction); }
void NanoVGCanvas::rect(float x, float y, float w, float h) { nvgRect(nvg, x, y, w, h); }
void NanoVGCanvas::fillColour(juce::Colour colour) { nvgFillColor(nvg, toNvg(colour)); }

void NanoVGCanvas::fillLinearGradient(float x0, float y0, float x1, float y1, juce::Colour from, juce::Colour to)
{
    // The gradient becomes the fill paint and replaces any fill colour until the next fillColour
    // or gradient.
    nvgFillPaint(nvg, nvgLinearGradient(nvg, x0, y0, x1, y1, toNvg(from), toNvg(to)));
}

void NanoVGCanvas::fill() { nvgFill(nvg); }
void NanoVGCanvas::strokeColour(juce::Colour colour) { nvgStrokeColor(nvg, toNvg(colour)); }
void NanoVGCanvas::strokeWidth(float width) { nvgStrokeWidth(nvg, width); }
void NanoVGCanvas::stroke() { nvgStroke(nvg); }
} // namespace peq
