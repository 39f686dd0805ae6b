/*
 * Checks ParamSwitch: a click toggles its bool parameter as one complete gesture, and changes made
 * elsewhere turn it without a gesture of its own. Its frame fades under the mouse but not while
 * disabled, its tooltip reaches its button, and without an image it draws nothing yet still
 * toggles. The helpers read the centre pixel of a snapshot and click by calling the button's mouse
 * handlers directly.
 */
#include <gtest/gtest.h>

#include "controls/switch/ParamSwitch.h"
#include "tests/controls/param/ParamTestProcessor.h"
#include "tests/support/MessagePump.h"

using cmn::ParamSwitch;
using namespace param_test;

namespace
{
// The centre pixel's ARGB shows which strip frame is drawn.
juce::uint32 centre (ParamSwitch& s)
{
    return s.createComponentSnapshot (s.getLocalBounds()).getPixelAt (s.getWidth() / 2, s.getHeight() / 2).getARGB();
}

void click (ParamSwitch& s)
{
    juce::Component& b = *s.button;
    const juce::Point<float> p (5.0f, 5.0f);
    // A left-button press then a release at (5, 5), inside the 10 × 10 switch every test sets up.
    b.mouseDown (mouseAt (b, p, juce::ModifierKeys::leftButtonModifier));
    b.mouseUp (mouseAt (b, p, {}));
}
} // namespace

TEST (ParamSwitch, ClicksToggleTheParameterAsCompleteGesturesAndDrawTheFrame)
{
    ParamTestProcessor processor;
    auto& power = processor.param ("power");
    ParamSwitch sw (processor, power, solidStrip (2));
    sw.setSize (10, 10);
    EXPECT_EQ (sw.button->getName(), "power");
    EXPECT_EQ (sw.button->getBounds(), sw.getLocalBounds());
    EXPECT_FALSE (sw.button->getToggleState());
    EXPECT_EQ (centre (sw), strip_test::frameColour (0).getARGB());

    processor.events.clear();
    click (sw);
    EXPECT_EQ (power.getValue(), 1.0f);
    // One click is one whole gesture: start, one value change, end.
    EXPECT_EQ (processor.events, "+=-");
    EXPECT_EQ (centre (sw), strip_test::frameColour (1).getARGB());

    processor.events.clear();
    click (sw);
    EXPECT_EQ (power.getValue(), 0.0f);
    EXPECT_EQ (processor.events, "+=-");
    EXPECT_EQ (centre (sw), strip_test::frameColour (0).getARGB());

}

TEST (ParamSwitch, ChangesMadeElsewhereTurnItWithoutAClick)
{
    ParamTestProcessor processor;
    auto& power = processor.param ("power");
    ParamSwitch sw (processor, power, solidStrip (2));
    sw.setSize (10, 10);

    processor.events.clear();
    power.setValueNotifyingHost (1.0f);
    EXPECT_TRUE (sw.button->getToggleState());
    EXPECT_EQ (centre (sw), strip_test::frameColour (1).getARGB());
    power.setValueNotifyingHost (0.0f);
    EXPECT_FALSE (sw.button->getToggleState());
    // Changes made on the parameter record one "=" each and no "+" or "-".
    EXPECT_EQ (processor.events, "==") << "no gesture of the switch's own";

    // A change from another thread arrives through the message loop.
    std::thread ([&] { power.setValueNotifyingHost (1.0f); }).join();
    EXPECT_TRUE (sorvane_test::pumpUntil ([&] { return sw.button->getToggleState(); }));
}

TEST (ParamSwitch, DisabledSwitchIgnoresClicksAndTooltipCoversTheButton)
{
    ParamTestProcessor processor;
    auto& power = processor.param ("power");
    ParamSwitch sw (processor, power, solidStrip (2));
    sw.setSize (10, 10);

    // Under the mouse the frame fades to alpha 230, unless the switch is disabled.
    hover (sw, { 5.0f, 5.0f });
    ASSERT_TRUE (sw.button->isOver());
    expectFadedTo230 (juce::Colour (centre (sw)), strip_test::frameColour (0));

    sw.setEnabled (false);
    // While disabled the click leaves the parameter at 0 and frame 0 is drawn at full alpha.
    click (sw);
    EXPECT_EQ (power.getValue(), 0.0f);
    EXPECT_EQ (centre (sw), strip_test::frameColour (0).getARGB()) << "full alpha while disabled";

    sw.setTooltip ("Auto MakeUp");
    EXPECT_EQ (sw.getTooltip(), "Auto MakeUp");
    EXPECT_EQ (sw.button->getTooltip(), "Auto MakeUp");
}

TEST (ParamSwitch, WithoutAnImageItDrawsNothingButStillToggles)
{
    ParamTestProcessor processor;
    auto& power = processor.param ("power");
    ParamSwitch sw (processor, power, new cmn::ControlImageStrip (2, {}, {}));
    sw.setSize (10, 10);
    // An empty image leaves the switch not opaque and its centre transparent, before and after a
    // click.
    EXPECT_FALSE (sw.isOpaque());
    EXPECT_EQ (juce::Colour (centre (sw)).getAlpha(), 0);
    click (sw);
    EXPECT_EQ (power.getValue(), 1.0f);
    EXPECT_EQ (juce::Colour (centre (sw)).getAlpha(), 0);
}
