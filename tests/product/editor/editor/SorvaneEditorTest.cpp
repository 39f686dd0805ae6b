/*
 * Opens the product editor through the shared fixture and checks what it builds and how it
 * behaves. It covers the panel and control types the factory creates, and the first size taken
 * from the display or from the saved size. It also checks the saved size and the state-change
 * notice after each later resize, the size limits standalone and in a host, the look-and-feel swap
 * held for the editor's lifetime, and the status bar's mix slider tied to dry_wet. Each test opens
 * its editor with openEditor(); loops that open several call closeEditor() before the next pass.
 */
#include "tests/product/editor/editor/EditorFixture.h"

#include "editor_frame/status_bar/PluginStatusBar.h"

namespace editor_test
{
namespace
{

using Size = juce::Point<int>;

// The dynamic_casts prove the factory made the product's own panel, control panel and frame types,
// not just their bases. The control-panel check is an ASSERT because ctrlPanel() on the next line
// relies on that type.
TEST_F(EditorFixture, FactoryBuildsTheProductEditorWithItsPanels)
{
    auto& e = openEditor();
    EXPECT_NE(dynamic_cast<SorvanePanel*>(e.getMainPanel()), nullptr);
    EXPECT_EQ(e.getMainPanelRef(), e.getMainPanel());
    ASSERT_NE(dynamic_cast<SorvaneCtrlPanel*>(e.getControlPanel()), nullptr);
    EXPECT_EQ(ctrlPanel().getControls().size(), 12);
    EXPECT_NE(dynamic_cast<Frame*>(e.getControlPanelFrame()), nullptr);
    EXPECT_EQ(e.getLogoResourceId(), 1);
    EXPECT_TRUE(e.getWantsKeyboardFocus());
    EXPECT_TRUE(e.isRememberingSize());

    // The checker object exists as soon as the editor does, but its thread has not been started
    // yet.
    ASSERT_NE(e.getVersionChecker(), nullptr);
    EXPECT_EQ(e.getVersionChecker()->versionInfoUrl, "https://www.ov-audio.example/OV_Sorvane.json");
    EXPECT_EQ(e.getVersionChecker()->getThreadName(), "VersionCheker");
    EXPECT_FALSE(e.getVersionChecker()->isThreadRunning());
}

TEST_F(EditorFixture, FirstSizeComesFromTheDisplayOrTheSavedSize)
{
    struct Case
    {
        juce::Rectangle<int> display;
        int savedW, savedH;
        Size expected;
    };
    // A -1 in either saved dimension means no saved size. Without one, the size follows the
    // display: 1280x800 gives 1240x760, 40 pixels less each way, while 1920x1080 and 2560x1440
    // both stop at 1500x870. A saved size is used as it is unless it is below the 954x600 minimum.
    // That minimum also wins over a display too small for it, as with 800x500.
    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, -1, -1, { 1500, 870 } },
        { { 0, 0, 1280, 800 }, -1, -1, { 1240, 760 } },
        { { 0, 0, 2560, 1440 }, -1, -1, { 1500, 870 } },
        { { 0, 0, 1920, 1080 }, 1000, 700, { 1000, 700 } },
        { { 0, 0, 1280, 800 }, 1000, 700, { 1000, 700 } },
        { { 0, 0, 1920, 1080 }, 800, 500, { 954, 600 } },   // enlarged to the limits
        { { 0, 0, 1280, 800 }, 1100, -1, { 1240, 760 } },   // half a saved size is none
        { { 0, 0, 1280, 800 }, -1, 700, { 1240, 760 } },
        { { 0, 0, 800, 500 }, -1, -1, { 954, 600 } },       // a small display still gets the minimum
    };
    for (const auto& c : cases)
    {
        // The display area and the processor's saved size must be set before openEditor(), because
        // the new editor reads both while it is built.
        displayArea = c.display;
        processor->editorWidth = c.savedW;
        processor->editorHeight = c.savedH;
        auto& e = openEditor();
        EXPECT_EQ(Size(e.getWidth(), e.getHeight()), c.expected) << c.display.toString() << " saved " << c.savedW << "x" << c.savedH;
        // The sizing at construction is not recorded; every later size is.
        EXPECT_EQ(Size(processor->editorWidth, processor->editorHeight), Size(c.savedW, c.savedH));
        // Any resize after construction writes the new width and height back into the processor's
        // editorWidth and editorHeight.
        e.setSize(1100, 720);
        EXPECT_EQ(Size(processor->editorWidth, processor->editorHeight), Size(1100, 720));
        // Closing at the end of each pass lets the next openEditor() build a fresh editor from the
        // next case's display and saved size.
        closeEditor();
    }
}

// The editor's size is part of the saved state, so a host hears of every new size (the
// standalone host writes its settings file soon after).
TEST_F(EditorFixture, ANewSizeTellsTheHostThatTheStateChanged)
{
    // Counts only notices whose details flag a non-parameter state change, so a parameter notice
    // would leave the count alone.
    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++stateChanges;
        }
        int stateChanges = 0;
    } listener;

    auto& e = openEditor();
    // Added only after openEditor(), so the sizing done during construction is never counted.
    processor->addListener(&listener);
    e.setSize(1100, 720);
    EXPECT_EQ(listener.stateChanges, 1);
    e.resized(); // the same size again is no change
    EXPECT_EQ(listener.stateChanges, 1);
    // A different width is a new size, so a second notice follows.
    e.setSize(1200, 720);
    EXPECT_EQ(listener.stateChanges, 2);
    // Removed before the local listener goes out of scope, since the processor holds only a
    // pointer to it.
    processor->removeListener(&listener);
}

TEST_F(EditorFixture, SizeLimitsAreTheSameStandaloneAndInAHost)
{
    for (bool standalone : { false, true })
    {
        // The scope switches standalone mode for this pass only. Both passes must report the same
        // 954x600 to 10000x10000 limits, through getSizeLimits and through the constrainer alike.
        ScopedStandalone scope(standalone);
        auto& e = openEditor();
        int minW = 0, minH = 0, maxW = 0, maxH = 0;
        e.getSizeLimits(minW, minH, maxW, maxH);
        EXPECT_EQ(Size(minW, minH), Size(954, 600)) << standalone;
        EXPECT_EQ(Size(maxW, maxH), Size(10000, 10000));
        auto* constrainer = e.getConstrainer();
        ASSERT_NE(constrainer, nullptr);
        EXPECT_EQ(Size(constrainer->getMinimumWidth(), constrainer->getMinimumHeight()), Size(954, 600));
        EXPECT_EQ(Size(constrainer->getMaximumWidth(), constrainer->getMaximumHeight()), Size(10000, 10000));
        EXPECT_TRUE(e.isResizable());

        // Only setBoundsConstrained applies the limits here: passing it the current 500x300 bounds
        // brings the editor up to the 954x600 minimum.
        e.setSize(500, 300);
        e.setBoundsConstrained(e.getBounds());
        EXPECT_EQ(Size(e.getWidth(), e.getHeight()), Size(954, 600));
        closeEditor();
    }
}

TEST_F(EditorFixture, ProductLookAndFeelIsTheDefaultWhileTheEditorLives)
{
    // Read before the editor exists, so the test can check that the editor stores it and puts it
    // back when it closes.
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    auto& e = openEditor();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &e.getProductLookAndFeel());
    EXPECT_EQ(&e.getLookAndFeel(), &e.getProductLookAndFeel());
    EXPECT_EQ(e.getPreviousDefaultLookAndFeel(), &before);

    // The tab-bar font is the regular font whatever height is asked.
    juce::TabbedButtonBar bar(juce::TabbedButtonBar::TabsAtTop);
    // The bar and tab exist only to give getTabButtonFont its arguments; 40 is an arbitrary height
    // that must not change the font.
    juce::TabBarButton tab("t", bar);
    EXPECT_EQ(e.getProductLookAndFeel().getTabButtonFont(tab, 40.0f), e.getProductLookAndFeel().regularFont);

    closeEditor();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
}

TEST_F(EditorFixture, MixSliderInTheStatusBarDrivesDryWet)
{
    auto& e = openEditor();
    auto* bar = e.getStatusBar();
    ASSERT_NE(bar, nullptr);
    auto* mix = bar->getProductSlider();
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->getName(), "Mix");
    EXPECT_TRUE(mix->isVisible());
    EXPECT_EQ(mix->labelColour, juce::Colour(0xbffcfcfc));
    EXPECT_NE(e.getMixAttachment(), nullptr);
    // The status bar's layoutHook must be set; the placement checks at the end of the test depend
    // on it.
    EXPECT_TRUE(static_cast<bool>(bar->layoutHook));

    auto& slider = mix->getSlider();
    EXPECT_EQ(slider.getTextValueSuffix(), "%");
    // sendNotificationSync makes the attachment write the parameter before the next line reads it.
    slider.setValue(25.0, juce::sendNotificationSync);
    EXPECT_NEAR(sorvane_test::plainParameter(*processor, "dry_wet"), 25.0f, 0.01f);
    EXPECT_TRUE(slider.getTextFromValue(slider.getValue()).endsWith("%"));

    setPlain("dry_wet", 60.0f);
    // The parameter-to-slider direction goes through the message loop, so the slider only shows 60
    // once drainMessages() has run.
    drainMessages();
    EXPECT_NEAR(slider.getValue(), 60.0, 0.01);

    // The hook leaves the framework's layout: the slider sits a bar height left of the output fader.
    EXPECT_EQ(mix->getRight() + bar->getHeight(), bar->getOutputFader()->getX());
    // With a bar height h, the slider is 6h wide and ends h pixels before the output fader begins.
    EXPECT_EQ(mix->getWidth(), 6 * bar->getHeight());
}

} // namespace
} // namespace editor_test
