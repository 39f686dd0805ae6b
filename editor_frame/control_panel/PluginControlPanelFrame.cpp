/*
 * Implements the floating frame that holds the control panel: a header strip with an icon and the
 * collapse button, a drop shadow and, when collapsed, a small box showing the product logo in
 * place of the hidden panel. Collapsing or expanding stores the state on the processor, resizes
 * the frame about its right edge and asks the editor to place it again. Dragging only reports a
 * wanted screen centre to the editor, which stores it and positions the frame. A DelayedCall
 * started in the constructor hands keyboard focus from the editor to the panel about a second
 * later.
 */
#include "editor_frame/control_panel/PluginControlPanelFrame.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/control_panel/PluginControlPanel.h"
#include "editor_frame/editor/PluginEditor.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/resources/EmbeddedResources.h"

namespace cmn
{

namespace
{
    // The 4 px at the right and bottom left for the drop shadow; the header and body never paint
    // there.
    constexpr int shadowMargin = 4;

    // Loads an SVG icon and recolours its opaque black to white; a null icon is passed back
    // unchanged.
    std::unique_ptr<juce::Drawable> loadWhiteIcon(int resourceId)
    {
        auto icon = loadSvgResource(resourceId);
        if (icon != nullptr)
            icon->replaceColour(juce::Colour(0xff000000), juce::Colour(0xffffffff));
        return icon;
    }
}

// Read in each frame's constructor, so a change applies only to frames made afterwards.
int PluginControlPanelFrame::focusHandOverDelayMs = 1000;

int PluginControlPanelFrame::widestButtonText()
{
    const auto& font = PluginLookAndFeel::getInstance()->boldFont;
    // Both texts are measured so the button's width does not change when its text toggles.
    return (int) std::ceil(juce::jmax(font.getStringWidthFloat("Expand"), font.getStringWidthFloat("Collapse")));
}

PluginControlPanelFrame::PluginControlPanelFrame(PluginEditor& ownerEditor, PluginControlPanel& panel)
    : editor(ownerEditor), controlPanel(panel)
{
    logo.setOriginal(loadImageResource(editor.getLogoResourceId()));
    setOpaque(false);
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    headerIcon = loadSvgResource(resid::controlFrameBackground);
    addAndMakeVisible(controlPanel);

    // The button is made before setCollapsed below, so the initial state reaches it and
    // updateBounds counts its width.
    collapseButton = std::make_unique<CollapseButton>(*this);
    collapseButton->onClick = [this] { setCollapsed(! collapsed); };
    addAndMakeVisible(*collapseButton);

    // The collapsed state comes from the processor, so it survives closing and reopening the
    // editor.
    setCollapsed(editor.getProcessor().controlPanelCollapsed);

    // Only a focus that still rests on the editor itself goes over to the panel: one that the
    // user has put on another part of the editor, or in another window, stays where it is.
    focusPanel.start(focusHandOverDelayMs, [this] {
        // A collapsed frame hides its panel, so no hand-over happens then.
        if (controlPanel.isVisible() && juce::Component::getCurrentlyFocusedComponent() == &editor)
            controlPanel.grabKeyboardFocus();
    });
}

PluginControlPanelFrame::~PluginControlPanelFrame()
{
    // The editor deletes the control panel first; the frame must not touch it here.
    collapseButton.reset();
}

void PluginControlPanelFrame::setCollapsed(bool shouldCollapse)
{
    collapsed = shouldCollapse;
    // Written to the processor so the next editor restores it.
    editor.getProcessor().controlPanelCollapsed = shouldCollapse;
    controlPanel.setVisible(! shouldCollapse);
    // The anchor is the centre before the resize, for a drag that follows without a new press.
    dragAnchor = getScreenBounds().getCentre();
    updateBounds();
    if (collapseButton != nullptr)
    {
        collapseButton->collapsed = shouldCollapse;
        collapseButton->repaint();
    }
    // After the resize about the right edge, the editor re-places the frame from its new centre
    // and clamps it into the main panel; this is skipped while the frame is not on screen, as
    // during construction.
    if (isShowing())
        editor.controlPanelFrameMoved(getScreenBounds().getCentre());
}

void PluginControlPanelFrame::updateBounds()
{
    const auto old = getBounds();
    int width, height;
    if (! collapsed)
    {
        // Example: a 400×200 panel gives a 404×224 frame.
        width = controlPanel.getWidth() + shadowMargin;
        height = headerHeight + controlPanel.getHeight() + shadowMargin;
    }
    else
    {
        // Collapsed, the frame is 124 wide unless the button needs more (its widest text plus 80
        // px); its height is 100 + 4 + 20 = 124.
        width = getCollapsedWidth() + shadowMargin;
        if (collapseButton != nullptr)
            width = juce::jmax(width, widestButtonText() + 4 * headerHeight);
        height = getCollapsedHeight() + shadowMargin + headerHeight;
    }
    // Keeps the right edge: for example, an expanded frame at x 100, 404 wide, collapsing to 124
    // wide moves to x 380.
    setBounds(old.getX() + old.getWidth() - width, old.getY(), width, height);
}

void PluginControlPanelFrame::resized()
{
    const auto w = getWidth();
    // The header is capped by the frame's height.
    const auto h = juce::jmin(getHeight(), headerHeight);
    if (collapseButton != nullptr)
    {
        const auto t = widestButtonText();
        // The button sits left of a header-height gap at the right end and is at most the widest
        // text plus 40 px; for example, w 404 and t 50 give b 90 at x 294.
        const auto b = juce::jmin(w - juce::jmin(w, headerHeight), t + 2 * headerHeight);
        collapseButton->setBounds(w - juce::jmin(w, headerHeight) - b, 0, b, h);
    }
    // The panel sits directly under the header.
    controlPanel.setTopLeftPosition(0, h);
}

void PluginControlPanelFrame::paint(juce::Graphics& g)
{
    const auto& laf = *PluginLookAndFeel::getInstance();
    const auto w = getWidth();
    const auto h = getHeight();

    // The shadow is drawn for the whole bounds; the content then leaves the margin for it.
    shadow.drawForRectangle(g, { 0, 0, w, h });

    juce::Rectangle<int> content(0, 0, w - juce::jmin(w, shadowMargin), h - juce::jmin(h, shadowMargin));
    const auto header = content.removeFromTop(juce::jmin(content.getHeight(), headerHeight));
    const auto body = content;

    g.setColour(laf.frameColour.brighter(0.1f));
    g.fillRect(header);

    if (headerIcon != nullptr)
    {
        // The icon is a square at (4, 4) with side header height minus 8 (12 px for a 20-px
        // header), drawn at half opacity.
        const auto side = (float) juce::jmax(header.getHeight() - 8, 0);
        headerIcon->drawWithin(g, { 4.0f, 4.0f, side, side }, juce::RectanglePlacement::stretchToFit, 0.5f);
    }

    // Expanded, the body is covered by the panel child, so nothing more is drawn.
    if (! collapsed)
        return;

    g.setColour(laf.frameColour);
    g.fillRect(body);
    if (! logo.getOriginal().isValid())
        return;

    // The logo square leaves 10 px on each side of the smaller body side; for example, a 124×124
    // collapsed frame has a 120×100 body, giving s 80.
    const auto s = juce::jmin(juce::jmax(body.getWidth() - 20, 0), juce::jmax(body.getHeight() - 20, 0));
    const auto& scaled = logo.getResized(s, s);
    // A body too small for the margins, or a failed resize, draws no logo.
    if (s <= 0 || ! scaled.isValid())
        return;
    const auto square = juce::Rectangle<int>(s, s).withCentre(body.getCentre());
    g.drawImage(scaled, square.toFloat(), juce::RectanglePlacement::centred);
}

// Also called by the panel with events converted to frame coordinates, so both share this anchor.
void PluginControlPanelFrame::mouseDown(const juce::MouseEvent&)
{
    toFront(true);
    dragAnchor = getScreenBounds().getCentre();
}

void PluginControlPanelFrame::mouseDrag(const juce::MouseEvent& e)
{
    // Pop-up-button drags are ignored.
    if (e.mods.isPopupMenu())
        return;
    const auto offset = e.position - e.mouseDownPosition;
    // The offset is measured from the press point, so the wanted centre is the anchor plus how far
    // the mouse has moved.
    editor.controlPanelFrameMoved(dragAnchor + juce::Point<int>(juce::roundToInt(offset.x), juce::roundToInt(offset.y)));
}

void PluginControlPanelFrame::mouseDoubleClick(const juce::MouseEvent&)
{
    // Toggles between collapsed and expanded.
    setCollapsed(! collapsed);
}

//==============================================================================
PluginControlPanelFrame::CollapseButton::CollapseButton(PluginControlPanelFrame& owner)
    : juce::TextButton(juce::String()), frame(owner)
{
    // One icon for each state; either may be null if its resource fails to load.
    expandedIcon = loadWhiteIcon(resid::collapseIconFirst);
    collapsedIcon = loadWhiteIcon(resid::collapseIconSecond);
}

void PluginControlPanelFrame::CollapseButton::paintButton(juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // ih is the height less 4 px top and bottom; a is the width left after 4 px margins and a
    // square of ih rounded down to even.
    const auto ih = juce::jmax(h - 8, 0);
    const auto a = juce::jmax(juce::jmax(w - 8, 0) - (ih & ~1), 0);

    // Collapsed shows texts[0] ("Expand"), expanded shows texts[1] ("Collapse"); a missing entry
    // draws no text.
    const auto index = collapsed ? 0 : 1;
    const auto text = index < texts.size() ? texts[index] : juce::String();
    auto* icon = collapsed ? collapsedIcon.get() : expandedIcon.get();
    // The icon side is 3/5 of ih, or 0 without an icon so the text is centred alone.
    const auto i = icon != nullptr ? (3 * ih) / 5 : 0;

    // Fully opaque while pressed, 0.75 on hover, 0.5 otherwise.
    const auto opacity = isButtonDown ? 1.0f : (isMouseOverButton ? 0.75f : 0.5f);
    const auto& font = PluginLookAndFeel::getInstance()->regularFont;
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) juce::roundToInt(255.0f * opacity)));
    g.setFont(font);

    const auto tb = (int) std::ceil(font.getStringWidthFloat(text)) + (2 * ih) / 3;
    // Centres text plus icon within a, then shifts by ih/2 + 4; for example, a 90×20 button with
    // 40-px text gives ih 12, a 70, i 7, tb 48 and x (70 − 7 − 48)/2 + 6 + 4 = 17.
    const auto x = (a - i - tb) / 2 + ih / 2 + 4;
    g.drawText(text, x, 4, tb, ih, juce::Justification::centredLeft, false);

    // The icon follows the text and is centred vertically in the ih band.
    if (icon != nullptr)
        icon->drawWithin(g, juce::Rectangle<int>(x + tb, (ih - i) / 2 + 4, i, i).toFloat(),
                         juce::RectanglePlacement::stretchToFit, opacity);
}

} // namespace cmn
