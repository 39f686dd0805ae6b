/*
 * Builds the parts of the editor's slide-in main menu and the editor's side of it. The parts are a
 * header band with the logo, and a content component that stacks a command list over a footer
 * showing maker, product and version. The list model methods are implemented on PluginEditor and
 * take their rows from the editor's menu items. Choosing a row hides the side panel, clears the
 * selection and runs the item's action later on the message thread. Colours and fonts come from
 * the shared PluginLookAndFeel instance.
 */
#include "editor_frame/editor/MainMenu.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/editor/ProductInfo.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/resources/FrameworkKeys.h"

namespace cmn
{

PluginEditor::MainMenuHeader::MainMenuHeader(PluginEditor& ownerEditor)
    : editor(ownerEditor), logo(loadImageResource(ownerEditor.getLogoResourceId()))
{
    // buildMainMenu reads this 60-px height as the side panel's title bar height.
    setSize(250, 60);
}

void PluginEditor::MainMenuHeader::paint(juce::Graphics& g)
{
    const auto& laf = *PluginLookAndFeel::getInstance();
    g.fillAll(laf.accentColour);
    if (! logo.getOriginal().isValid())
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    // At 250×60, the logo sits 15 px down and 15 px in, at 30×30.
    const auto top = juce::jmin(h, 15);
    const auto lh = juce::jmin(h - top, 30);
    const auto left = juce::jmin(w, lh / 2);
    // The copy is always made from the original, so repeated size changes never blur it.
    const auto& scaled = logo.getResized(30, lh);
    if (scaled.isValid())
        g.drawImage(scaled, left, top, 30, lh, 0, 0, scaled.getWidth(), scaled.getHeight());
}

//==============================================================================
PluginEditor::MainMenuContent::MainMenuContent(PluginEditor& ownerEditor)
    : editor(ownerEditor)
{
    setOpaque(true);

    list = std::make_unique<MainMenuList>();
    // The editor is the list model, so row count, painting and selection go to the PluginEditor
    // methods at the end of this file.
    list->setModel(&editor);
    // Rows are 2.5 times the menu font height, at least 1 px; for example, a 14-px font gives
    // 35-px rows.
    list->setRowHeight(juce::jmax(1, juce::roundToInt(editor.getMenuFont().getHeight() * 2.5f)));
    addAndMakeVisible(*list);

    footer = std::make_unique<MainMenuFooter>(editor);
    addAndMakeVisible(*footer);

    setSize(250, 60);
    // Neither the content, its list nor its footer takes keyboard focus.
    setWantsKeyboardFocus(false);
}

PluginEditor::MainMenuContent::~MainMenuContent()
{
    // The list keeps its model as a raw pointer, and clearing it before the list is destroyed
    // stops any call into the editor during teardown.
    list->setModel(nullptr);
}

void PluginEditor::MainMenuContent::paint(juce::Graphics& g)
{
    g.fillAll(PluginLookAndFeel::getInstance()->menuColour);
}

void PluginEditor::MainMenuContent::resized()
{
    auto area = getLocalBounds();
    // The footer takes up to 60 px at the bottom, or the whole height if less is available; the
    // list gets the rest.
    footer->setBounds(area.removeFromBottom(juce::jmin(area.getHeight(), footer->preferredHeight)));
    list->setBounds(area);
}

//==============================================================================
PluginEditor::MainMenuContent::MainMenuList::MainMenuList()
    : juce::ListBox({}, nullptr)
{
    // Colours are set from the look-and-feel at creation and again on every look-and-feel change.
    setListColours();
    setWantsKeyboardFocus(false);
}

void PluginEditor::MainMenuContent::MainMenuList::setListColours()
{
    const auto& laf = *PluginLookAndFeel::getInstance();
    setColour(juce::ListBox::backgroundColourId, laf.menuColour);
    setColour(juce::ListBox::outlineColourId, laf.menuColour);
    setColour(juce::ListBox::textColourId, laf.mainTextColour);
}

void PluginEditor::MainMenuContent::MainMenuList::paint(juce::Graphics& g)
{
    // Only the first paint calls updateContent, so the list reads the row count from its model.
    if (! initialUpdateDone)
    {
        initialUpdateDone = true;
        updateContent();
    }
    g.fillAll(juce::Colours::khaki);
}

void PluginEditor::MainMenuContent::MainMenuList::lookAndFeelChanged()
{
    juce::ListBox::lookAndFeelChanged();
    setListColours();
}

void PluginEditor::MainMenuContent::MainMenuList::colourChanged()
{
    // Opacity follows the background colour, and the viewport is set the same way so its painting
    // matches.
    const bool opaque = findColour(juce::ListBox::backgroundColourId).isOpaque();
    setOpaque(opaque);
    getViewport()->setOpaque(opaque);
    repaint();
}

//==============================================================================
PluginEditor::MainMenuContent::MainMenuFooter::MainMenuFooter(PluginEditor& ownerEditor)
    : editor(ownerEditor)
{
    setWantsKeyboardFocus(false);
}

juce::String PluginEditor::MainMenuContent::MainMenuFooter::makerLine()
{
    // The maker and product names joined by one space.
    return keys::makerName + " " + keys::productName;
}

juce::String PluginEditor::MainMenuContent::MainMenuFooter::versionLine()
{
    return "Version " + product::versionText;
}

void PluginEditor::MainMenuContent::MainMenuFooter::paint(juce::Graphics& g)
{
    const auto& laf = *PluginLookAndFeel::getInstance();
    const auto w = getWidth();
    const auto h = getHeight();
    g.fillAll(laf.menuColour);

    // Both lines are indented 20 px: the maker line fills the top 22 px in a font 1.15 times
    // larger, and the version line fills the next 22 px.
    const auto x0 = juce::jmin(w, 20);
    const auto h1 = juce::jmin(h, 22);
    g.setColour(laf.dimTextColour);
    g.setFont(laf.regularFont.withHeight(laf.regularFont.getHeight() * 1.15f));
    g.drawText(makerLine(), x0, 0, w - x0, h1, juce::Justification::centredLeft, true);
    g.setFont(laf.regularFont);
    g.drawText(versionLine(), x0, h1, w - x0, juce::jmin(h - h1, 22), juce::Justification::centredLeft, true);
}

//==============================================================================
// The editor's side of the menu: the list model and the commands.

int PluginEditor::getNumRows()
{
    // Each menu item is one row.
    return (int) getMenuItems().size();
}

void PluginEditor::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto& laf = *PluginLookAndFeel::getInstance();
    if (selected)
    {
        g.setColour(laf.menuHighlightColour);
        g.fillRect(0, 0, width, height);
    }
    auto& items = getMenuItems();
    // A row outside the items gets only the selection highlight.
    if (row >= 0 && row < (int) items.size())
    {
        g.setFont(menuFont);
        g.setColour(laf.mainTextColour);
        // Text is inset 12 px on each side.
        g.drawText(items[(size_t) row].name, 12, 0, juce::jmax(0, width - 24), juce::jmax(0, height),
                   juce::Justification::centredLeft, true);
    }
}

void PluginEditor::selectedRowsChanged(int row)
{
    if (sidePanel == nullptr)
        return;

    // The menu is hidden and the selection cleared so that the same row can be chosen again the
    // next time the menu opens.
    sidePanel->showOrHide(false);

    if (auto* content = dynamic_cast<MainMenuContent*>(sidePanel->getContent()))
        content->getList().deselectAllRows();

    // Out-of-range rows, including the -1 reported when nothing is selected, stop here.
    if (row < 0 || row >= (int) getMenuItems().size())
        return;

    juce::Component::SafePointer<PluginEditor> self(this);
    // The action runs later from the message loop, after the menu has closed; the SafePointer
    // becomes null if the editor is deleted first, and the index is checked again against the
    // current items.
    juce::MessageManager::callAsync([self, row] {
        if (self == nullptr)
            return;
        auto& items = self->getMenuItems();
        if (row < (int) items.size() && items[(size_t) row].action)
            items[(size_t) row].action();
    });
}

juce::MouseCursor PluginEditor::getMouseCursorForRow(int)
{
    // Every row shows the pointing-hand cursor.
    return juce::MouseCursor::PointingHandCursor;
}

} // namespace cmn
