/*
 * Builds the window that offers a newer version. The constructor copies the download address and
 * the release notes out of the checker and lays out two labels, a read-only notes box and two
 * buttons. launch wraps that content in an asynchronously launched DialogWindow that owns it. The
 * dialog listens to its own buttons: buttonClicked finds the enclosing DialogWindow, ends its
 * modal state and hides it. Only for OK does it then pass the copied address to the external
 * launcher, provided isSafeHttpsAddress accepts it. The icon comes from an embedded SVG resource
 * and is left out when it cannot be loaded.
 */
#include "standalone/update/PluginLatestVersionUserDialog.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "plugin_core/launch/ExternalLauncher.h"
#include "plugin_core/resources/EmbeddedResources.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "standalone/update/PluginLatestVersionChecker.h"

namespace cmn
{

namespace
{
    // Returns null when the resource is missing or its text does not have svg as its top element;
    // paint then draws no icon.
    std::unique_ptr<juce::Drawable> loadNewVersionIcon()
    {
        juce::MemoryBlock bytes;
        if (! loadEmbeddedResource(resid::newVersionIcon, bytes))
            return {};

        const auto svg = juce::parseXMLIfTagMatches(bytes.toString(), "svg");
        if (svg == nullptr)
            return {};

        return juce::Drawable::createFromSVG(*svg);
    }

    // Both labels get the same look: a 15 point plain font, text placed top left, and no way to
    // edit them by any click.
    void setUpLabel(juce::Label& label, const juce::String& name, const juce::String& text)
    {
        label.setName(name);
        label.setText(text, juce::dontSendNotification);
        label.setFont(juce::Font(15.0f, juce::Font::plain));
        label.setJustificationType(juce::Justification::topLeft);
        label.setEditable(false, false, false);
    }
}

PluginLatestVersionUserDialog::PluginLatestVersionUserDialog(const PluginLatestVersionChecker& checker)
    : downloadUrl(checker.downloadUrl), icon(loadNewVersionIcon())
{
    // Every _VER_ in the sentence is replaced by keys::productName.
    setUpLabel(contentLabel, "Content Label",
               juce::String("A new version of '_VER_' is available - would you like to download it?")
                   .replace("_VER_", keys::productName));
    setUpLabel(changeLogLabel, "Change Log Label", "Release Notes:");

    changeLog.setName("Change Log");
    // The box is multi-line with word wrap. It is read-only, with no caret and no popup menu, so
    // the notes can only be scrolled and read.
    changeLog.setMultiLine(true, true);
    changeLog.setReturnKeyStartsNewLine(true);
    changeLog.setReadOnly(true);
    changeLog.setScrollbarsShown(true);
    changeLog.setCaretVisible(false);
    changeLog.setPopupMenuEnabled(false);
    // false: putting in the notes sends no change message.
    changeLog.setText(checker.releaseNotes, false);

    okButton.setName("OK Button");
    okButton.setButtonText("OK");
    cancelButton.setName("Cancel Button");
    cancelButton.setButtonText("Cancel");
    // The dialog is the listener of both buttons; the destructor removes it from both.
    okButton.addListener(this);
    cancelButton.addListener(this);

    for (auto* child : std::initializer_list<juce::Component*> { &contentLabel, &changeLogLabel, &changeLog,
                                                                 &okButton, &cancelButton })
        addAndMakeVisible(child);

    // launch later gives the window's content the same size again. resized places the buttons
    // against the right and bottom edges of this size.
    setSize(518, 269);
}

PluginLatestVersionUserDialog::~PluginLatestVersionUserDialog()
{
    okButton.removeListener(this);
    cancelButton.removeListener(this);
}

juce::String PluginLatestVersionUserDialog::windowTitle()
{
    return juce::String("A new version of '_VER_' is available").replace("_VER_", keys::productName);
}

juce::DialogWindow* PluginLatestVersionUserDialog::launch(const PluginLatestVersionChecker& checker)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = windowTitle();
    options.dialogBackgroundColour = PluginLookAndFeel::getInstance()->windowColour;
    // setOwned: the window deletes the dialog together with itself.
    options.content.setOwned(new PluginLatestVersionUserDialog(checker));
    // No component to centre around; the window is centred on the screen after launching.
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;

    // The window is sized for its own title bar before it switches to the native one, which
    // would leave the content larger than drawn; fit the window to the content again.
    auto* window = options.launchAsync();
    window->setContentComponentSize(518, 269);
    // Keeps the window's new size and only moves it to the centre.
    window->centreWithSize(window->getWidth(), window->getHeight());
    return window;
}

void PluginLatestVersionUserDialog::paint(juce::Graphics& g)
{
    // The whole content is filled before the icon, so nothing from the window shows through.
    g.fillAll(PluginLookAndFeel::getInstance()->windowColour);

    // stretchToFit: the SVG fills the 64 x 64 square at (20, 17), whatever its own proportions.
    if (icon != nullptr)
        icon->drawWithin(g, iconArea(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void PluginLatestVersionUserDialog::resized()
{
    // The positions are fixed for the 518 x 269 size. The text label starts at x 88, just right of
    // the icon square, which ends at 84.
    contentLabel.setBounds(88, 40, 397, 51);
    changeLogLabel.setBounds(22, 92, 341, 24);
    changeLog.setBounds(24, 112, 476, 102);
    // Both buttons sit 37 pixels above the bottom edge, Cancel 24 pixels from the right edge and
    // OK 14 pixels to its left. At width 518, OK spans 340 to 410 and Cancel spans 424 to 494.
    okButton.setBounds(getWidth() - 178, getHeight() - 37, 70, 28);
    cancelButton.setBounds(getWidth() - 94, getHeight() - 37, 70, 28);
}

void PluginLatestVersionUserDialog::buttonClicked(juce::Button* button)
{
    // Without an enclosing DialogWindow, neither button does anything.
    auto* window = findParentComponentOfClass<juce::DialogWindow>();
    if (window == nullptr)
        return;

    if (button == &okButton)
    {
        // The window goes first; the browser then opens over whatever is left.
        const auto address = downloadUrl;
        // The modal result is 1 for OK and 0 for Cancel.
        window->exitModalState(1);
        window->setVisible(false);

        // Only an address that isSafeHttpsAddress accepts is opened. Any other address is written
        // to the log, and the window stays closed either way.
        if (isSafeHttpsAddress(address))
            ExternalLauncher::getCurrent().open(address);
        else
            juce::Logger::writeToLog("Update check: download address refused: " + address);
    }
    else if (button == &cancelButton)
    {
        window->exitModalState(0);
        window->setVisible(false);
    }
}

} // namespace cmn
