/*
 * Shared support for the preset tests. A fixture enters a temporary HOME, builds a TestProcessor
 * carrying the product's parameter IDs, and puts an editor on the desktop holding a
 * PluginPresetCombo. It also redirects the PresetFileDialogs hooks into the questions and warnings
 * arrays. Tests write preset files with writePreset and presetAttributes, then call makeManager so
 * the manager is built over them. findQuestion and overlayCount look for FullClientDialog children
 * of the editor. TearDown closes modal questions before destroying the manager, combo and editor,
 * in that order.
 */
#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/presets/PluginPresetCombo.h"
#include "plugin_core/presets/PluginPresetManager.h"
#include "plugin_core/presets/PresetFiles.h"
#include "plugin_core/processor/PluginProcessor.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TemporaryHome.h"

namespace presettest
{

using sorvane_test::pumpUntil;

// Lets every message already queued run.
inline void drainMessages()
{
    sorvane_test::flushMessages(20);
}

// The product's 39 parameter IDs after the framework's three, each a plain 0..1 float here.
inline juce::StringArray productParameterIds()
{
    // 18 IDs are listed here, and the three bands add 3 × 7 = 21 more, giving the 39 IDs.
    juce::StringArray ids { "easy_power", "easy_sens", "easy_vocal", "threshold", "ratio", "attack", "release",
                            "knee", "knee_depth", "knee_slope", "knee_range", "make_up", "auto_makeup", "dry_wet",
                            "ext-side-chain", "sc_level", "sc_processing", "sc_ch_link" };
    for (auto* band : { "SC_Lo", "SC_Mid", "SC_Hi" })
        for (auto* name : { "used", "powered", "type", "slope", "freq", "gain", "q" })
            ids.add(juce::String(band) + "_" + name);
    return ids;
}

class TestProcessor : public cmn::PluginProcessor
{
public:
    TestProcessor()
        : cmn::PluginProcessor([](ParameterLayout& layout)
          {
              const auto ids = productParameterIds();
              for (int i = 0; i < ids.size(); ++i)
                  layout.add(std::make_unique<juce::AudioParameterFloat>(
                      juce::ParameterID { ids[i], 1 }, ids[i], juce::NormalisableRange<float>(0.0f, 1.0f),
                      (float) (i % 8) / 8.0f));
          })
    {
    }

    void handlePrepareToPlay(double, int) override {}
    void handleReleaseResources() override {}
    void handleProcessBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::String getManualUrl() const override { return {}; }
    int getLogoResourceId() const override { return 1; }
    // Matches the extension of every file the tests write, so the manager picks those files up.
    juce::String getPresetFileExtension() const override { return ".ovsv_preset"; }
    // The tests build their own TestEditor instead, so the processor never supplies one.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    bool installFactoryPresets(const juce::File& folder, cmn::FactoryPresetWrite) override
    {
        ++factoryInstalls;
        // With no installer set, an installation counts as a success that writes nothing.
        return installer ? installer(folder) : true;
    }

    bool hasDamagedFactoryPresets(const juce::File&) override { return false; }

    juce::AudioProcessorParameter* param(const juce::String& id) { return parameters.getParameter(id); }

    int factoryInstalls = 0;
    // What an installation does; true when it put every factory preset in place.
    std::function<bool(const juce::File&)> installer;
};

// Also a FullClientDialog::ModalEventTarget, so tests can launch questions over it; the 900×600
// size gives the dialogs room for their bounds.
struct TestEditor : juce::AudioProcessorEditor, cmn::FullClientDialog::ModalEventTarget
{
    explicit TestEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) { setSize(900, 600); }
};

// Writes a preset file with the given attributes (XML declaration, root "OV_Sorvane").
inline juce::File writePreset(const juce::File& file, const juce::StringPairArray& attributes,
                              const juce::String& rootName = "OV_Sorvane")
{
    // Attributes are written in the StringPairArray's key order.
    juce::XmlElement e(rootName);
    for (const auto& key : attributes.getAllKeys())
        e.setAttribute(key, attributes[key]);
    // Creates missing parent folders, so nested paths such as User/Mine need no setup.
    file.getParentDirectory().createDirectory();
    e.writeTo(file);
    return file;
}

inline juce::StringPairArray presetAttributes(const juce::String& name, const juce::String& uid,
                                              const juce::String& threshold = "0.25", bool isUser = false)
{
    juce::StringPairArray a;
    a.set("threshold", threshold);
    a.set(cmn::keys::uid, uid);
    a.set(cmn::keys::presetName, name);
    // The user flag is written only when asked for; factory presets omit the attribute entirely.
    if (isUser)
        a.set(cmn::keys::isUser, "1");
    return a;
}

// A temporary HOME with its preset folder, a processor, an editor on the desktop holding the
// preset combo, and the platform message boxes replaced by recorders.
class PresetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own home, so the preset folder and any saved files start empty.
        home = temporaryHome.enter("sorvane_presets_");

        // Returns answerOk so a test can decide the answer; the title is recorded for later
        // checks.
        cmn::PresetFileDialogs::askOkCancel = [this](const juce::String& title, const juce::String&)
        {
            questions.add(title);
            return answerOk;
        };
        cmn::PresetFileDialogs::showWarning = [this](const juce::String& title, const juce::String& message)
        {
            // Recorded as "title: message", the form the tests compare warnings against.
            warnings.add(title + ": " + message);
        };

        editor = std::make_unique<TestEditor>(processor);
        // Gives the editor a native peer; the key helper and keyboard focus depend on it.
        editor->addToDesktop(0);
        editor->setVisible(true);
        combo = std::make_unique<cmn::PluginPresetCombo>(editor.get());
        editor->addAndMakeVisible(*combo);
        combo->setBounds(10, 10, 300, 28);
    }

    void TearDown() override
    {
        // Closes any open question first, so no dialog outlives the manager or the editor it sits
        // on.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        drainMessages();
        // The manager goes before the combo it was built with, and the editor last; the messages
        // that destruction posts are drained before the hooks are cleared.
        manager.reset();
        combo.reset();
        editor.reset();
        drainMessages();
        cmn::PresetFileDialogs::askOkCancel = nullptr;
        cmn::PresetFileDialogs::showWarning = nullptr;
        temporaryHome.leave();
    }

    juce::File presetFolder() const { return cmn::getPresetFolder(); }
    juce::File userFolder() const { return presetFolder().getChildFile("User"); }

    void makeManager()
    {
        // Lets the messages queued by construction run, so the combo is populated before a test
        // reads it.
        manager = std::make_unique<cmn::PluginPresetManager>(processor, combo.get());
        drainMessages();
    }

    // The question shown over the editor, when it is of type T.
    template <typename T>
    T* findQuestion()
    {
        // Returns the first matching dialog content, or nullptr when no dialog holds a T.
        for (auto* child : editor->getChildren())
            if (auto* dialog = dynamic_cast<cmn::FullClientDialog*>(child))
                if (auto* content = dynamic_cast<T*>(dialog->getContent()))
                    return content;
        return nullptr;
    }

    int overlayCount() const
    {
        int n = 0;
        for (auto* child : editor->getChildren())
            n += dynamic_cast<cmn::FullClientDialog*>(child) != nullptr ? 1 : 0;
        return n;
    }

    int idOfName(const juce::String& name)
    {
        for (int i = 0; i < combo->getNumItems(); ++i)
            if (combo->getItemText(i) == name)
                return combo->getItemId(i);
        // 0 means not found; the combo's ids start at 1.
        return 0;
    }

    juce::StringArray comboTexts() const
    {
        juce::StringArray texts;
        for (int i = 0; i < combo->getNumItems(); ++i)
            texts.add(combo->getItemText(i));
        return texts;
    }

    sorvane_test::TemporaryHome temporaryHome;
    juce::File home;
    bool answerOk = true;
    juce::StringArray questions;
    juce::StringArray warnings;

    // Declared before the editor, combo and manager, so it is destroyed after all of them.
    TestProcessor processor;
    std::unique_ptr<TestEditor> editor;
    std::unique_ptr<cmn::PluginPresetCombo> combo;
    std::unique_ptr<cmn::PluginPresetManager> manager;
};

} // namespace presettest
