/*
 * Builds the control panel from a fixed table of rows. createControls walks the processor's
 * parameters, makes a knob or a switch for each one whose ID has a row, and files it by ID and by
 * group; it then adds two lamps that no parameter drives. Changes to the listened IDs only set a
 * flag and post an async update, so updateControlStates recomputes enabling and lamp frames on the
 * message thread. paint adds the seasonal artwork over the base panel's drawing.
 */
#include "product/editor/ctrl_panel/SorvaneCtrlPanel.h"

#include "controls/knob/ParamRotaryKnob.h"
#include "controls/strip/ParamControlStatic.h"
#include "controls/switch/ParamSwitch.h"
#include "editor_frame/editor/PluginEditor.h"

namespace
{
// Kind picks the control class; Group decides in which mode updateControlStates enables the
// control.
enum class Kind { knob, toggle };
enum class Group { none, easy, normal };

struct ControlRow
{
    const char* id;
    Kind kind;
    // These numbers match film-strip ids in resid (4 switchStrip, 6 mainKnobStrip, 7
    // easyKnobStrip, 13 vocalSwitchStrip).
    int strip;
    juce::Rectangle<double> fractions;
    juce::Rectangle<int> pixels;
    Group group;
};

// Every control's place as fractions of the panel, and the frame's place in its strip.
const ControlRow controlRows[] = {
    { "easy_power", Kind::toggle, 4, { 0.781775, 0.29717, 0.0455635, 0.216981 }, { 0, 0, 60, 80 }, Group::none },
    { "easy_sens", Kind::knob, 7, { 0.838129, 0.448113, 0.0719424, 0.448113 }, { 3, -15, 125, 125 }, Group::easy },
    { "easy_vocal", Kind::toggle, 13, { 0.936451, 0.523585, 0.028777, 0.207547 }, { 0, 0, 33, 60 }, Group::none },
    { "threshold", Kind::knob, 6, { 0.0719424, 0.38, 0.08753, 0.457547 }, { 5, -15, 128, 128 }, Group::normal },
    { "ratio", Kind::knob, 6, { 0.184652, 0.38, 0.08753, 0.457547 }, { 5, -15, 128, 128 }, Group::normal },
    { "attack", Kind::knob, 6, { 0.297362, 0.38, 0.08753, 0.457547 }, { 5, -15, 128, 128 }, Group::normal },
    { "release", Kind::knob, 6, { 0.410072, 0.38, 0.08753, 0.457547 }, { 5, -15, 128, 128 }, Group::normal },
    { "knee", Kind::knob, 6, { 0.521583, 0.38, 0.08753, 0.457547 }, { 5, -15, 128, 128 }, Group::normal },
    { "make_up", Kind::knob, 6, { 0.641487, 0.38, 0.08753, 0.457547 }, { 5, -15, 128, 128 }, Group::normal },
    { "auto_makeup", Kind::toggle, 4, { 0.718225, 0.273585, 0.0323741, 0.169811 }, { 0, 0, 60, 80 }, Group::normal },
};

// This is a linear search of the ten rows. It gives null for a parameter without a row, which
// createControls skips.
const ControlRow* findRow(const juce::String& id)
{
    for (const auto& row : controlRows)
        if (id == row.id)
            return &row;
    return nullptr;
}

// A missing ID reads as 0, so a missing "bypass" counts as active and a missing "easy_power" as
// normal mode.
float rawValue(juce::AudioProcessorValueTreeState& tree, const char* id)
{
    const auto* value = tree.getRawParameterValue(id);
    return value != nullptr ? value->load() : 0.0f;
}
} // namespace

SorvaneCtrlPanel::SorvaneCtrlPanel(cmn::PluginEditor& ownerEditor, const Clock& clock)
    : cmn::PluginControlPanel(ownerEditor, clock)
{
    for (const auto& id : listenedIds)
        editor.getProcessor().parameters.addParameterListener(id, this);
}

SorvaneCtrlPanel::~SorvaneCtrlPanel()
{
    // Listeners go first so no callback arrives while the lists are cleared; cancelPendingUpdate
    // stops a queued handleAsyncUpdate from running afterwards.
    for (const auto& id : listenedIds)
        editor.getProcessor().parameters.removeParameterListener(id, this);
    easyControls.clear();
    normalControls.clear();
    controlsById.clear();
    easyLamp = modeLamp = nullptr;
    makeUpKnob = nullptr;
    cancelPendingUpdate();
}

void SorvaneCtrlPanel::createControls()
{
    auto& processor = editor.getProcessor();
    for (auto* p : processor.getParameters())
    {
        // Only ranged parameters can get a control, since both control classes take a
        // RangedAudioParameter.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(p);
        if (parameter == nullptr)
            continue;
        const auto* row = findRow(parameter->paramID);
        if (row == nullptr)
            continue;

        auto* strip = new cmn::ControlImageStrip(row->strip, row->fractions, row->pixels);
        cmn::ParamControlBase* control = nullptr;
        if (row->kind == Kind::knob)
        {
            auto* knob = new cmn::ParamRotaryKnob(processor, *parameter, strip);
            knob->textColour = juce::Colour(knobValueColour);
            knob->textHeight = knobValueFontHeight;
            // This refreshes the slider after its text colour and height were changed.
            knob->slider->lookAndFeelChanged();
            control = knob;
            if (parameter->paramID == "make_up")
                makeUpKnob = knob;
        }
        else
        {
            auto* toggle = new cmn::ParamSwitch(processor, *parameter, strip);
            if (parameter->paramID == "auto_makeup")
                toggle->setTooltip("Auto MakeUp");
            control = toggle;
        }

        controls.add(control);
        addAndMakeVisible(control);
        // easy_power and easy_vocal have Group::none, so updateControlStates never enables or
        // disables them.
        controlsById.set(parameter->paramID, control);
        if (row->group == Group::easy)
            easyControls.add(control);
        else if (row->group == Group::normal)
            normalControls.add(control);
    }

    // The lamp strips hold 3 and 2 frames, matching the frames 0 to 2 and 0 to 1 that
    // updateControlStates chooses.
    modeLamp = new cmn::ParamControlStatic(processor, new cmn::ControlImageStrip(12, { 0.684652, 0.0849057, 0.0323741, 0.20283 }, { 0, 0, 65, 100 }));
    controls.add(modeLamp);
    addAndMakeVisible(modeLamp);
    easyLamp = new cmn::ParamControlStatic(processor, new cmn::ControlImageStrip(3, { 0.943645, 0.283019, 0.0371703, 0.141509 }, { 0, 0, 54, 54 }));
    controls.add(easyLamp);
    addAndMakeVisible(easyLamp);

    // This sets the enabling and lamp frames from the current values before the first layout.
    updateControlStates();
    resized();
}

cmn::ParamControlBase* SorvaneCtrlPanel::findControl(const juce::String& parameterID) const
{
    return controlsById[parameterID];
}

void SorvaneCtrlPanel::updateControlStates()
{
    auto& tree = editor.getProcessor().parameters;
    // With bypass 0 and easy_power 1, the mode lamp shows frame 2 and the easy lamp frame 1,
    // normal controls are disabled and easy ones enabled. With bypass 1, both lamps show frame 0
    // and every grouped control is disabled.
    const bool active = juce::approximatelyEqual(rawValue(tree, "bypass"), 0.0f);
    const bool easy = juce::approximatelyEqual(rawValue(tree, "easy_power"), 1.0f);

    if (modeLamp != nullptr)
        modeLamp->setFrame(active ? (easy ? 2 : 1) : 0);
    if (easyLamp != nullptr)
        easyLamp->setFrame(active && easy ? 1 : 0);

    for (auto* control : normalControls)
        control->setEnabled(active && ! easy);
    if (makeUpKnob != nullptr)
        makeUpKnob->setEnabled(active && ! easy);
    for (auto* control : easyControls)
        control->setEnabled(active && easy);
}

// This callback may come from a thread other than the message thread, so it only sets the atomic
// flag and posts the update.
void SorvaneCtrlPanel::parameterChanged(const juce::String&, float)
{
    statesDirty = true;
    triggerAsyncUpdate();
}

void SorvaneCtrlPanel::handleAsyncUpdate()
{
    // exchange clears the flag before the update, so a change during it sets the flag again and
    // gets its own update.
    if (statesDirty.exchange(false))
        updateControlStates();
}

juce::Rectangle<float> SorvaneCtrlPanel::seasonalArtworkArea() const
{
    // This is a 40 by 40 box 2 pixels from the top and right edges: for a width of 1042 it spans x
    // 1000 to 1040.
    return { (float) (getWidth() - 42), 2.0f, 40.0f, 40.0f };
}

void SorvaneCtrlPanel::paint(juce::Graphics& g)
{
    // The base panel is painted first so the artwork lies on top of it.
    cmn::PluginControlPanel::paint(g);
    if (auto* artwork = getSeasonalOverlay())
        artwork->drawWithin(g, seasonalArtworkArea(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void SorvaneCtrlPanel::resized()
{
    cmn::PluginControlPanel::resized();
}
