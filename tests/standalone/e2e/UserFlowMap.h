#pragma once

#include <JuceHeader.h>

#include <functional>
#include <map>

namespace sorvane_test
{

// Where the parts a user reaches first are in the application's window: the same product
// editor, built in the test for the same state and display, laid out exactly as the
// application's (editor coordinates, which are the window's).
struct UserFlowMap
{
    juce::Rectangle<int> menuButton, saveAsButton, deleteButton, presetCombo, auditionButton;
    // A place where the pointer shows nothing and takes nothing: the side-chain caption.
    juce::Rectangle<int> restSpot;
    // The main menu with its panel shown: the header and the rows by their names.
    juce::Rectangle<int> menuHeader;
    std::map<juce::String, juce::Rectangle<int>> menuRows;
    // The items of the preset combo's pop-up menu (its first level), by their texts, and the
    // pop-up as it draws itself (in editor coordinates, like the items).
    std::map<juce::String, juce::Rectangle<int>> presetItems;
    juce::Image presetPopup;
    // The "Save Preset As" question: its name field, and the question as it draws itself (an
    // editor-sized picture).
    juce::Rectangle<int> presetNameField;
    juce::Image presetQuestion;
    // The "Delete Preset" question: its buttons, and the question as it draws itself.
    juce::Rectangle<int> deletePresetOk, deletePresetCancel;
    juce::Image deleteQuestion;
    // The side-chain equaliser display: the handle of the low band, and the frequency field of
    // the pop-up that opens over the display while the pointer rests on that handle. The pop-up
    // is translucent: the field's colours (by itself and with the keyboard focus) carry the
    // pop-up's opacity as their alpha, to be laid over what the display shows there.
    juce::Rectangle<int> lowBandHandle, lowBandFreqField;
    juce::Colour lowBandField, lowBandFieldFocused;
    // The middle of the low band's handle (no pop-up open), and its colour there.
    juce::Rectangle<int> lowBandHandleMiddle;
    juce::Colour lowBandHandleColour;
};

// Maps the editor for `state` in the standalone application. `addPresets` may write preset
// files into the preset folder (there by then) before the preset menu is read.
UserFlowMap mapUserFlows(const juce::MemoryBlock& state, const std::function<void(const juce::File& presetFolder)>& addPresets = {});

} // namespace sorvane_test
