/*
 * Implements the base control panel. It picks a seasonal overlay from the clock, sizes itself to
 * 0.4 of its background picture and places its film-strip controls by their strips' fractional
 * bounds. It also turns mouse input into moves of the floating frame. Inside a
 * PluginControlPanelFrame, presses, drags and double clicks go to the frame so that panel and
 * frame move as one; otherwise the panel reports its own wanted centre to the editor. In touch
 * mode a held press opens the derived panel's context menu through the timer, while a mouse pop-up
 * click opens it at once.
 */
#include "editor_frame/control_panel/PluginControlPanel.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "controls/strip/ParamControlBase.h"
#include "editor_frame/control_panel/PluginControlPanelFrame.h"
#include "editor_frame/editor/PluginEditor.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/resources/EmbeddedResources.h"

namespace cmn
{

namespace
{
    // The background image's resource id; the other constants are times in milliseconds and a
    // distance in pixels.
    constexpr int backgroundResourceId = 10;
    // A touch counts as a long press when it is held 750 ms without moving more than 5 px from
    // where it went down.
    constexpr int longPressMs = 750;
    constexpr int longPressSlop = 5;
    constexpr int menuDismissDelayMs = 250;
}

// With the 0-based month, 11 is December and 9 is October, so only the 21st to 31st of those
// months yield artwork; for example, 20 December gives 0.
int PluginControlPanel::seasonalArtworkFor(const juce::Time& localTime)
{
    const auto month = localTime.getMonth(); // 0 = January
    const auto day = localTime.getDayOfMonth();
    if (month == 11 && day > 20)
        return resid::winterArtwork;
    if (month == 9 && day > 20)
        return resid::autumnArtwork;
    return 0;
}

PluginControlPanel::PluginControlPanel(PluginEditor& ownerEditor, const Clock& clock)
    : editor(ownerEditor)
{
    // An empty clock falls back to the system time.
    const auto now = clock ? clock() : juce::Time::getCurrentTime();
    seasonalResourceId = seasonalArtworkFor(now);
    if (seasonalResourceId != 0)
        seasonalOverlay = loadSvgResource(seasonalResourceId);

    setOpaque(false);
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);

    background.setOriginal(loadImageResource(backgroundResourceId));
    const auto& original = background.getOriginal();
    backgroundWidth = original.isValid() ? original.getWidth() : 0;
    backgroundHeight = original.isValid() ? original.getHeight() : 0;
    // Example: a 1000×500 background gives a 400×200 panel; with no valid image the panel is 0×0.
    setSize(juce::roundToInt((float) backgroundWidth * scale), juce::roundToInt((float) backgroundHeight * scale));
}

PluginControlPanel::~PluginControlPanel()
{
    // Stops a pending long press before the owned controls are deleted.
    stopTimer();
    controls.clear();
}

// touchMode starts at -1, meaning undecided; the first mouse event settles it from the main mouse
// source, and it stays fixed afterwards.
void PluginControlPanel::fixTouchMode()
{
    if (touchMode < 0)
        touchMode = juce::Desktop::getInstance().getMainMouseSource().isTouch() ? 1 : 0;
}

void PluginControlPanel::resized()
{
    const auto w = (double) getWidth();
    const auto h = (double) getHeight();
    for (auto* control : controls)
    {
        // A control without a strip gets empty bounds rather than a position.
        if (control->strip == nullptr)
        {
            control->setBounds(0, 0, 0, 0);
            continue;
        }
        const auto r = control->strip->relativeBounds;
        // The left and top use floor and the right and bottom use ceiling, so a control never
        // loses a partial pixel; for example, x 0.25 with width 0.5 on a 400-px panel spans 100 to
        // 300.
        const auto x = (int) std::floor(r.getX() * w);
        const auto y = (int) std::floor(r.getY() * h);
        const auto right = (int) std::ceil((r.getX() + r.getWidth()) * w);
        const auto bottom = (int) std::ceil((r.getY() + r.getHeight()) * h);
        control->setBounds(x, y, right - x, bottom - y);
    }
}

void PluginControlPanel::paint(juce::Graphics& g)
{
    if (! background.getOriginal().isValid())
    {
        g.fillAll(PluginLookAndFeel::getInstance()->frameColour);
        return;
    }
    const auto& scaled = background.getResized(getWidth(), getHeight());
    if (! scaled.isValid())
        return;
    g.drawImage(scaled, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void PluginControlPanel::mouseDown(const juce::MouseEvent& e)
{
    fixTouchMode();
    // When framed, the frame takes the press and records its own centre as the drag anchor;
    // unframed, the panel stores its own screen centre.
    toFront(true);
    if (auto* frame = dynamic_cast<PluginControlPanelFrame*>(getParentComponent()))
        frame->mouseDown(e.getEventRelativeTo(frame));
    else
        dragAnchor = getScreenBounds().getCentre();

    // Touch mode arms the long-press timer; with a mouse, a pop-up click opens the menu
    // immediately.
    if (isTouchMode())
        startTimer(longPressMs);
    else if (e.mods.isPopupMenu())
        showContextMenu();
}

void PluginControlPanel::mouseDrag(const juce::MouseEvent& e)
{
    fixTouchMode();
    const auto offset = e.position - e.mouseDownPosition;
    // A drag that strays more than 5 px, after rounding, cancels the long press.
    if (isTouchMode() && juce::roundToInt(offset.getDistanceFromOrigin()) > longPressSlop)
        stopTimer();

    // Pop-up-button drags never move the panel.
    if (e.mods.isPopupMenu())
        return;
    if (auto* frame = dynamic_cast<PluginControlPanelFrame*>(getParentComponent()))
        frame->mouseDrag(e.getEventRelativeTo(frame));
    else
        editor.controlPanelFrameMoved(dragAnchor + juce::Point<int>(juce::roundToInt(offset.x), juce::roundToInt(offset.y)));
}

void PluginControlPanel::mouseUp(const juce::MouseEvent&)
{
    fixTouchMode();
    if (! isTouchMode())
        return;
    // A release before 750 ms stops the timer, so no menu opens; the dismissal below runs 250 ms
    // later through a DelayedCall that is dropped if the panel is destroyed first.
    stopTimer();
    dismissMenusAfterTouch.start(menuDismissDelayMs, [] { juce::PopupMenu::dismissAllActiveMenus(); });
}

void PluginControlPanel::mouseDoubleClick(const juce::MouseEvent& e)
{
    fixTouchMode();
    // The frame toggles its collapsed state on a double click.
    if (auto* frame = dynamic_cast<PluginControlPanelFrame*>(getParentComponent()))
        frame->mouseDoubleClick(e.getEventRelativeTo(frame));
}

void PluginControlPanel::timerCallback()
{
    // The long press fires only once per press.
    stopTimer();
    showContextMenu();
}

} // namespace cmn
