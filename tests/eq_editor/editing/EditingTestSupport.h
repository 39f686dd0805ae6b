// What the band-editing tests share: the overlay over the equaliser model in a window of its own
// (so synthesised mouse events go through JUCE's real dispatch), a mouse that sends them, and
// counters of change gestures and undo transactions.
#pragma once

#include "eq_editor/BandPopup.h"
#include "eq_editor/OverlayPanel.h"
#include "tests/eq_editor/support/EqDisplayTestSupport.h"
#include "tests/support/MessagePump.h"

#include <JuceHeader.h>
#include <functional>
#include <gtest/gtest.h>

namespace edittest
{
using eqtest::EqModel;

// Runs the message loop until what has been posted so far has been handled.
inline void settle()
{
    sorvane_test::flushMessages(5);
}

// Mouse events sent through a window's peer, with their own clock: every gesture starts well
// after the last one, so two presses make a double-click only when asked to.
struct Mouse
{
    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
    // Runs after each event of a drag: the fixture flushes the parameter tree there, so the undo
    // history records each step where it lands, as the tree's own timer may.
    std::function<void()> afterDragStep = nullptr;

    using Source = juce::MouseInputSource::InputSourceType;

    void send(juce::Point<float> at, juce::ModifierKeys mods, int step = 20)
    {
        time += step;
        window.getPeer()->handleMouseEvent(Source::mouse, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    static juce::ModifierKeys left() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }

    void move(juce::Point<float> at) { send(at, {}, 1000); }

    // Press at `from`, drag through the steps to `to`, release there.
    void drag(juce::Point<float> from, juce::Point<float> to, int steps = 8)
    {
        const auto step = [this] {
            if (afterDragStep != nullptr)
                afterDragStep();
        };
        move(from);
        send(from, left());
        step();
        for (int i = 1; i <= steps; ++i)
        {
            send(from + (to - from) * ((float) i / (float) steps), left());
            step();
        }
        send(to, {});
        step();
    }

    void click(juce::Point<float> at)
    {
        move(at);
        send(at, left());
        send(at, {});
    }

    void doubleClick(juce::Point<float> at)
    {
        click(at);
        send(at, left(), 30);
        send(at, {}, 30);
    }

    void wheel(juce::Point<float> at, float deltaY)
    {
        time += 1000;
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        window.getPeer()->handleMouseWheel(Source::mouse, at, time, details);
    }
};

// Counts the change gestures a parameter begins.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    juce::AudioProcessorParameter& parameter;
    int begun = 0, changes = 0;

    explicit GestureCounter(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~GestureCounter() override { parameter.removeListener(this); }
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { begun += starting ? 1 : 0; }
};

// The overlay in a window of the display's main-area size, with the display's padding.
struct OverlayFixture : ::testing::Test
{
    static constexpr int width = 776, height = 257, base = 14;

    EqModel model;
    juce::Component window;
    Mouse mouse { window };
    std::unique_ptr<peq::OverlayPanel> overlay;

    void SetUp() override
    {
        mouse.afterDragStep = [this] { model.trees.params.copyState(); };
        window.setBounds(0, 0, width, height);
        window.addToDesktop(0);
        window.setVisible(true);
        makeOverlay();
    }

    void makeOverlay()
    {
        overlay = std::make_unique<peq::OverlayPanel>(model.controller, *model.style);
        overlay->setPadding((float) base, (float) base, 0.0f, 0.0f);
        window.addAndMakeVisible(*overlay);
        overlay->setBounds(window.getLocalBounds());
        // The hover test reads a pointer the test places, unless the test asks for the
        // overlay's own.
        if (placedPointer)
            overlay->pointerState = [this] { return peq::OverlayPanel::PointerState { window.localPointToGlobal(pointer), buttonHeld }; };
        settle();
    }

    void TearDown() override
    {
        overlay.reset();
        window.removeFromDesktop();
        settle();
    }

    juce::UndoManager& undo() { return model.trees.undo; }
    juce::RangedAudioParameter& param(int band, const char* name)
    {
        return *model.trees.params.getParameter(juce::String(peq::makeBandParamID(name, (unsigned long) band)));
    }
    float plain(int band, const char* name) { return model.trees.plain(peq::makeBandParamID(name, (unsigned long) band).c_str()); }

    peq::Dragger& handle(int band) { return overlay->getBandLayer(band).getDragger(); }
    // Centre of a band's handle button in the overlay's (and window's) coordinates.
    juce::Point<float> handleCentre(int band)
    {
        auto& b = handle(band).button;
        return overlay->getLocalPoint(&b, b.getLocalBounds().toFloat().getCentre());
    }

    // Hovers at p and runs one hover tick; then lets the pop-up come or go.
    void hover(juce::Point<float> p, bool held = false)
    {
        pointer = p;
        buttonHeld = held;
        overlay->getHoverTimer().timerCallback();
        settle();
    }

    // Undo transactions recorded so far: the tree records parameter values when flushed.
    int transactions()
    {
        model.trees.params.copyState();
        return undo().getUndoDescriptions().size();
    }

    juce::Point<float> pointer { -100.0f, -100.0f };
    bool buttonHeld = false;
    bool placedPointer = true;
};
} // namespace edittest
