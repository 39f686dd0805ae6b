// A draggable round handle inside a rectangular travel area. The handle reports its place as two
// coordinates from 0 to 1 (y = 0 at the bottom of the area) to its listeners; its owner moves it
// when the values it stands for change elsewhere.
#pragma once

#include "eq_widgets/UIBase.h"

#include <JuceHeader.h>
#include <atomic>
#include <functional>

namespace peq
{
class Dragger : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void draggerMoved(Dragger*) = 0;
        virtual void draggerDragStarted(Dragger*) = 0;
        virtual void draggerDragEnded(Dragger*) = 0;
        virtual void draggerHoverStarted(Dragger*) = 0;
        virtual void draggerHoverEnded(Dragger*) = 0;
    };

    // The handle itself: a toggle button that a click does not toggle; its state is the band
    // focus, set by the dragger and by its owner.
    class DraggerButton : public juce::ToggleButton
    {
    public:
        explicit DraggerButton(Dragger& owner);
        void mouseMove(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseDown(const juce::MouseEvent&) override;

    private:
        Dragger& owner;
    };

    // Draws the handle: a halo while focused, pressed, hovered or lasso-selected, a darkened body
    // and a core whose shade follows the button state.
    class CompLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        CompLookAndFeel(Dragger& owner, UIBase& style);
        void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    private:
        Dragger& owner;
        UIBase& style;
    };

    explicit Dragger(UIBase& style);
    ~Dragger() override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void resized() override;

    void addListener(Listener* l) { listeners.add(l); }
    void removeListener(Listener* l) { listeners.remove(l); }

    // The travel area in the dragger's coordinates, from its size and the four insets.
    juce::Rectangle<float> travelArea() const;
    // Side of the handle button before rounding: scale times the base size.
    float buttonSide() const;

    // Moves the button's centre to the given coordinate of the travel area (0..1, y from the
    // bottom), leaving the other axis alone.
    void placeX(float normalisedX);
    void placeY(float normalisedY);

    // Sets the hover flag and tells the listeners when it changes.
    void setHovered(bool shouldBeHovered);

    DraggerButton button { *this };
    std::function<void()> onHandleClick, onHandleStateChange;

    std::atomic<bool> hovered { false }, lassoSelected { false };
    bool dragging = false;
    juce::Colour colour;
    std::atomic<float> x { 0.0f }, y { 0.0f };
    float insetLeft = 0.0f, insetRight = 0.0f, insetTop = 0.0f, insetBottom = 0.0f;
    float scale = 1.0f;

private:
    // Keeps the button's centre inside the travel area, rounded outwards to whole pixels, so a
    // handle pushed against an edge stands for the very end of its range.
    class CentreConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit CentreConstrainer(Dragger& d) : owner(d) {}
        void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                         const juce::Rectangle<int>& limits, bool, bool, bool, bool) override;

    private:
        Dragger& owner;
    };

    UIBase& style;
    CompLookAndFeel lookAndFeel { *this, style };
    juce::ComponentDragger componentDragger;
    CentreConstrainer constrainer { *this };
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(Dragger)
};
} // namespace peq
