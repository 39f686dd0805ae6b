/*
 * Keeps a dragger and two parameters in step both ways. Each parameter attachment calls applyX or
 * applyY with a plain value, which is snapped to a legal value, mapped through the given range to
 * 0..1 and passed to the dragger's placeX or placeY. In the other direction the dragger's listener
 * calls read its coordinates, map them back through the ranges and write the parameters, with drag
 * start and end wrapped around the writes as gestures. sendInitialUpdate places the handle from
 * the parameters' current values.
 */
#include "eq_editor/DraggerParameterAttach.h"
#include "eq_widgets/ApproximatelyEqual.h"

namespace peq
{
DraggerParameterAttach::DraggerParameterAttach(juce::RangedAudioParameter& xp, juce::NormalisableRange<float> xr,
                                               juce::RangedAudioParameter& yp, juce::NormalisableRange<float> yr,
                                               Dragger& d, juce::UndoManager* undoManager)
    : dragger(d), xParameter(xp), yParameter(yp), xRange(std::move(xr)), yRange(std::move(yr)),
      xAttachment(xp, [this](float v) { applyX(v); }, undoManager),
      yAttachment(yp, [this](float v) { applyY(v); }, undoManager)
{
    // Registered here and removed in the destructor, so the dragger must outlive this object.
    dragger.addListener(this);
}

DraggerParameterAttach::~DraggerParameterAttach()
{
    dragger.removeListener(this);
}

void DraggerParameterAttach::sendInitialUpdate()
{
    xAttachment.sendInitialUpdate();
    yAttachment.sendInitialUpdate();
}

float DraggerParameterAttach::toNormalised(const juce::NormalisableRange<float>& range, float plainValue)
{
    return juce::jlimit(0.0f, 1.0f, range.convertTo0to1(range.snapToLegalValue(plainValue)));
}

void DraggerParameterAttach::applyX(float plainValue)
{
    dragger.placeX(toNormalised(xRange, plainValue));
}

void DraggerParameterAttach::applyY(float plainValue)
{
    dragger.placeY(toNormalised(yRange, plainValue));
}

void DraggerParameterAttach::write(juce::RangedAudioParameter& parameter, const juce::NormalisableRange<float>& range,
                                   float coordinate)
{
    // Example: with a linear display range 0..10, a coordinate of 0.5 gives plain 5, which is then
    // mapped to the parameter's own 0..1; an unchanged value sends the host nothing.
    const float plain = range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, coordinate));
    const float normalised = parameter.convertTo0to1(plain);
    if (! approximatelyEqual(normalised, parameter.getValue()))
        parameter.setValueNotifyingHost(normalised);
}

void DraggerParameterAttach::draggerMoved(Dragger*)
{
    // A disabled axis leaves its parameter alone while the handle still moves freely.
    if (xEnabled.load())
        write(xParameter, xRange, dragger.x.load());
    if (yEnabled.load())
        write(yParameter, yRange, dragger.y.load());
}

void DraggerParameterAttach::draggerDragStarted(Dragger*)
{
    // Each attachment begins a new transaction before its gesture; with nothing recorded in
    // between, both gestures share one transaction.
    xAttachment.beginGesture();
    yAttachment.beginGesture();
}

void DraggerParameterAttach::draggerDragEnded(Dragger*)
{
    xAttachment.endGesture();
    yAttachment.endGesture();
}
} // namespace peq
