/*
 * Asks for a preset name and starts the save. The constructor styles the label and the single-line
 * field and wires Return, Escape and both buttons. okClicked takes the text and the callback and,
 * after closing, hands them to savePresetAs from the message loop. resized places the buttons with
 * the shared layout and fits the label and field into the space above them.
 */
#include "plugin_core/presets/AskUserAboutPresetName.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/presets/PresetQuestionLayout.h"

namespace cmn
{

PluginPresetManager::AskUserAboutPresetName::AskUserAboutPresetName(
    juce::WeakReference<PluginPresetManager> presetManager, const juce::String& name,
    juce::ModalComponentManager::Callback* afterSave)
    : callback(afterSave), manager(std::move(presetManager)), initialName(name)
{
    auto* laf = PluginLookAndFeel::getInstance();

    label.setText("Enter name of the preset:", juce::dontSendNotification);
    label.setFont(laf->regularFont);
    label.setColour(juce::Label::textColourId, laf->mainTextColour);
    label.setJustificationType(juce::Justification::bottomLeft);

    nameEditor.setMultiLine(false);
    nameEditor.setIndents(0, 0);
    nameEditor.setBorder({});
    nameEditor.setFont(laf->regularFont);
    nameEditor.setColour(juce::TextEditor::backgroundColourId, laf->panelColour);
    nameEditor.setColour(juce::TextEditor::textColourId, laf->mainTextColour);
    nameEditor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameEditor.setJustification(juce::Justification::centredLeft);
    nameEditor.setText(initialName, false);
    // Return answers like Ok and Escape like Cancel, so the keyboard alone can end the question.
    nameEditor.onReturnKey = [this] { okClicked(); };
    nameEditor.onEscapeKey = [this] { FullClientDialog::closeFromContent(this); };

    okButton.onClick = [this] { okClicked(); };
    cancelButton.onClick = [this] { FullClientDialog::closeFromContent(this); };

    addAndMakeVisible(label);
    addAndMakeVisible(nameEditor);
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
    setSize(400, 180);
}

void PluginPresetManager::AskUserAboutPresetName::okClicked()
{
    if (answered)
        return;
    answered = true;

    // Read before closing, since the field is destroyed with the content.
    const auto text = nameEditor.getText();
    // Released so that destroying the question does not delete the callback; from here on, the
    // queued save holds it.
    auto* handedOn = callback.release();

    FullClientDialog::closeFromContent(this);
    juce::MessageManager::callAsync([manager = manager, text, handedOn]
    {
        savePresetAs(manager, text, handedOn);
    });
}

void PluginPresetManager::AskUserAboutPresetName::paint(juce::Graphics& g)
{
    g.fillAll(PluginLookAndFeel::getInstance()->windowColour);
}

void PluginPresetManager::AskUserAboutPresetName::resized()
{
    const int innerWidth = juce::jmax(0, getWidth() - 20);
    const int innerHeight = juce::jmax(0, getHeight() - 20);
    const int buttonHeight = juce::jmin(innerHeight, 24);

    PresetQuestionLayout::layoutButtons(getWidth(), getHeight(), 10, { &okButton, &cancelButton });

    // Example with the 400x180 default size and a 14-pixel font: above = 160 - 24 = 136, row = 24,
    // margin = (136 - 48) / 4 = 22 and usable = 92. The label then sits at y 32 and the field at y
    // 68, each 24 high.
    const int above = innerHeight - buttonHeight;
    const int row = juce::roundToInt(1.7f * PluginLookAndFeel::getInstance()->regularFont.getHeight());
    const int margin = (above - 2 * row) / 4;
    const int usable = juce::jmax(0, above - 2 * margin);

    const int labelHeight = juce::jmin(usable, row);
    label.setBounds(10, 10 + margin, innerWidth, labelHeight);

    // The jmin limits keep the label, gap and field inside usable when the box is too short for
    // two full rows.
    const int gap = juce::jmin(usable - labelHeight, row / 2);
    nameEditor.setBounds(10, 10 + margin + labelHeight + gap, innerWidth,
                         juce::jmin(usable - labelHeight - gap, row));
}

} // namespace cmn
