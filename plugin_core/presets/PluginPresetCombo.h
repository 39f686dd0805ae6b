#pragma once

#include <JuceHeader.h>

#include "plugin_core/presets/PluginPresetManager.h"

namespace cmn
{

// `text` on one line: every run of blanks holding a line break or another control character
// becomes one blank, other blanks stay, and none is left at either end.
juce::String singleLineText(const juce::String& text);

// Whether `menu` holds anything but separators (submenus count as items).
bool hasNonSeparatorItem(const juce::PopupMenu& menu);

// The preset selector of the editor's toolbar. Its item list holds every preset flattened
// under section headings; its pop-up shows `presetMenu` instead, which mirrors the preset
// folders with submenus, ticks the selected preset and every submenu on the way to it, and
// opens inside the editor window. A choice goes to the preset manager's selectPreset.
class PluginPresetCombo : public juce::ComboBox, public juce::ChangeBroadcaster
{
public:
    explicit PluginPresetCombo(juce::AudioProcessorEditor* editor);

    // Width kept free of text at the right end, where the arrow is drawn.
    static constexpr int arrowWidth = 30;

    // Sets the modified mark ("*" before the name) and repaints.
    void setModified(bool isModified);
    bool isModified() const noexcept { return modified; }

    // The menu shown by the pop-up after ticking, as built by the last showPopup.
    const juce::PopupMenu& getLastShownMenu() const noexcept { return lastShownMenu; }
    bool isPopupActive() const noexcept { return popupActive; }

    // Builds the menu the pop-up shows for the current selection (a ticked copy of the preset
    // menu, or of the combo's own list when the preset menu is empty).
    juce::PopupMenu buildPopupMenu() const;

    void paint(juce::Graphics&) override;
    void resized() override;
    void showPopup() override;

    // Modal callback of the pop-up; `combo` is null when the combo was deleted meanwhile.
    static void popupMenuFinished(int result, PluginPresetCombo* combo);

    juce::PopupMenu presetMenu;
    juce::AudioProcessorEditor* editor = nullptr;
    bool modified = false;

    // The manager that fills this combo; set and cleared by the manager itself.
    juce::WeakReference<PluginPresetManager> presetManager;

private:
    juce::Label* findLabel() const;

    bool popupActive = false;
    juce::PopupMenu lastShownMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginPresetCombo)
};

} // namespace cmn
