/*
 * Implements a round band handle that the user hovers and drags inside a larger component. Its
 * position is kept as atomic normalised x and y within the travel area, with y counted up from the
 * bottom. The Dragger listens to its own button's mouse events and turns them into drag start,
 * move and end notifications. DraggerButton reports hover changes through setHovered.
 * CentreConstrainer keeps the button's centre inside the travel area while it is dragged, and
 * CompLookAndFeel draws the handle in the band's colour.
 */
#include "eq_editor/Dragger.h"

#include <cmath>

namespace peq
{
Dragger::DraggerButton::DraggerButton(Dragger& o) : owner(o)
{
}

void Dragger::DraggerButton::mouseMove(const juce::MouseEvent& e)
{
    juce::ToggleButton::mouseMove(e);
    owner.setHovered(true);
}

void Dragger::DraggerButton::mouseExit(const juce::MouseEvent& e)
{
    juce::ToggleButton::mouseExit(e);
    owner.setHovered(false);
}

void Dragger::DraggerButton::mouseDown(const juce::MouseEvent& e)
{
    juce::ToggleButton::mouseDown(e);
    owner.setHovered(true);
}

Dragger::CompLookAndFeel::CompLookAndFeel(Dragger& o, UIBase& s) : owner(o), style(s)
{
}

// A pressed or toggled handle gets a full halo. A hovered or lasso-selected one gets the halo at
// half its alpha. The body is 0.8 of the square, and the core is drawn 4 pixels smaller in a
// colour that depends on state.
void Dragger::CompLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& b, bool highlighted, bool down)
{
    const float w = (float) b.getWidth(), h = (float) b.getHeight();
    const float side = juce::jmin(w, h);
    const juce::Rectangle<float> square((w - side) / 2.0f, (h - side) / 2.0f, side, side);
    const bool on = down || b.getToggleState();

    const auto halo = style.getSchemeColour(0);
    if (on)
    {
        g.setColour(halo);
        g.fillEllipse(square);
    }
    else if (highlighted || owner.lassoSelected.load())
    {
        g.setColour(halo.withAlpha((juce::uint8) juce::roundToInt(halo.getAlpha() / 2.0f)));
        g.fillEllipse(square);
    }

    const auto body = square.withSizeKeepingCentre(0.8f * side, 0.8f * side);
    const auto dark = owner.colour.darker(0.4f);
    g.setColour(dark);
    g.fillEllipse(body);

    const float coreSide = juce::jmax(0.8f * side - 4.0f, 0.0f);
    g.setColour(on ? dark : (highlighted ? owner.colour.brighter(0.4f) : owner.colour));
    g.fillEllipse(body.withSizeKeepingCentre(coreSide, coreSide));
}

void Dragger::CentreConstrainer::checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                             const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    const auto area = owner.travelArea();
    const int halfW = bounds.getWidth() / 2, halfH = bounds.getHeight() / 2;
    const int minX = (int) std::floor(area.getX()), maxX = (int) std::ceil(area.getRight());
    const int minY = (int) std::floor(area.getY()), maxY = (int) std::ceil(area.getBottom());
    // Only the centre is clamped, so the button may reach halfway past the area's edge. The jmax
    // keeps jlimit's range valid when the area has no width. For example, with an area from 10 to
    // 110, a 20-wide button at x -5 has centre 5, which is clamped to 10, so x becomes 0.
    const int cx = juce::jlimit(minX, juce::jmax(minX, maxX), bounds.getX() + halfW);
    const int cy = juce::jlimit(minY, juce::jmax(minY, maxY), bounds.getY() + halfH);
    bounds.setPosition(cx - halfW, cy - halfH);
}

Dragger::Dragger(UIBase& s) : style(s)
{
    colour = style.getBandColour(1 % juce::jmax(1, style.bandColours.size()));
    button.setLookAndFeel(&lookAndFeel);
    button.setClickingTogglesState(false);
    // The Dragger receives the button's mouse events; the handlers below ignore events from any
    // other component.
    button.addMouseListener(this, false);
    button.onClick = [this] {
        if (onHandleClick)
            onHandleClick();
    };
    button.onStateChange = [this] {
        if (onHandleStateChange)
            onHandleStateChange();
    };
    addAndMakeVisible(button);
    setVisible(false);
}

Dragger::~Dragger()
{
    button.removeMouseListener(this);
    button.setLookAndFeel(nullptr);
}

juce::Rectangle<float> Dragger::travelArea() const
{
    return { insetLeft, insetTop, (float) getWidth() - insetLeft - insetRight, (float) getHeight() - insetTop - insetBottom };
}

float Dragger::buttonSide() const
{
    return scale * style.getBaseSize();
}

void Dragger::resized()
{
    const auto area = travelArea();
    const float side = buttonSide();
    const float cx = area.getX() + x.load() * area.getWidth();
    // y is inverted. With an area 100 high starting at 10, y 0.25 puts the centre at 85, and y 1
    // puts it at the top.
    const float cy = area.getY() + area.getHeight() - y.load() * area.getHeight();
    button.setBounds(juce::roundToInt(cx - side / 2.0f), juce::roundToInt(cy - side / 2.0f), juce::roundToInt(side),
                     juce::roundToInt(side));
}

void Dragger::placeX(float normalisedX)
{
    x.store(normalisedX);
    const auto area = travelArea();
    // Only x moves; the button keeps its current centre y.
    button.setCentrePosition(juce::roundToInt(area.getX() + normalisedX * area.getWidth()), button.getBounds().getCentreY());
}

void Dragger::placeY(float normalisedY)
{
    y.store(normalisedY);
    const auto area = travelArea();
    button.setCentrePosition(button.getBounds().getCentreX(),
                             juce::roundToInt(area.getY() + area.getHeight() - normalisedY * area.getHeight()));
}

void Dragger::setHovered(bool shouldBeHovered)
{
    // Notifies only on a real change, so repeated moves over the handle report hover once.
    if (hovered.exchange(shouldBeHovered) == shouldBeHovered)
        return;
    // A listener may delete this dragger, so later listeners are skipped once it is gone.
    juce::Component::BailOutChecker alive(this);
    if (shouldBeHovered)
        listeners.callChecked(alive, [this](Listener& l) { l.draggerHoverStarted(this); });
    else
        listeners.callChecked(alive, [this](Listener& l) { l.draggerHoverEnded(this); });
}

void Dragger::mouseMove(const juce::MouseEvent&)
{
}

void Dragger::mouseExit(const juce::MouseEvent&)
{
}

void Dragger::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent != &button)
        return;
    dragging = true;
    juce::Component::BailOutChecker alive(this);
    // The synchronous toggle runs onStateChange immediately, and that can delete the dragger.
    // Dragging starts only if it is still alive.
    button.setToggleState(true, juce::sendNotificationSync);
    if (alive.shouldBailOut())
        return;
    componentDragger.startDraggingComponent(&button, e);
    listeners.callChecked(alive, [this](Listener& l) { l.draggerDragStarted(this); });
}

void Dragger::mouseDrag(const juce::MouseEvent& e)
{
    if (e.eventComponent != &button)
        return;
    // A drag counts as hovering even when the pointer leaves the button, so hover end is not
    // reported in the middle of a drag.
    setHovered(true);
    if (! dragging)
        return;
    componentDragger.dragComponent(&button, e, &constrainer);
    const auto area = travelArea();
    const auto centre = button.getBounds().getCentre().toFloat();
    // The normalised position is read back from the constrained button. With a zero-sized area the
    // old value is kept rather than dividing by zero.
    if (area.getWidth() > 0.0f)
        x.store((centre.x - area.getX()) / area.getWidth());
    if (area.getHeight() > 0.0f)
        y.store((area.getBottom() - centre.y) / area.getHeight());
    juce::Component::BailOutChecker alive(this);
    listeners.callChecked(alive, [this](Listener& l) { l.draggerMoved(this); });
}

void Dragger::mouseUp(const juce::MouseEvent& e)
{
    if (e.eventComponent != &button || ! dragging)
        return;
    dragging = false;
    juce::Component::BailOutChecker alive(this);
    listeners.callChecked(alive, [this](Listener& l) { l.draggerDragEnded(this); });
}
} // namespace peq
