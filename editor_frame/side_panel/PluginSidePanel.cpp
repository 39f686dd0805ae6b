/*
 * Slides a panel in and out over one side of its parent and keeps its dimming overlay, title bar,
 * dismiss button and content laid out. showOrHide takes its target from boundsInParent and either
 * hands it to the desktop animator or sets it at once. When the animator reports that the move has
 * ended, changeListenerCallback reports the new state, hides the panel after a close and releases
 * the overlay. The panel listens to its parent's size, to every mouse drag on the desktop and to
 * the animator. It must first be added to a parent, which runs parentHierarchyChanged, before
 * showOrHide does anything; the DismissComponent lives in that parent beneath the panel and
 * follows the panel's position.
 */
#include "editor_frame/side_panel/PluginSidePanel.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/resources/EmbeddedResources.h"

namespace cmn
{

namespace
{
    // Side length and edge indent, in pixels, of the square dismiss button in the title bar's far
    // corner.
    constexpr int dismissButtonSize = 26;
    constexpr int dismissButtonIndent = 7;
    // Length of each animated open or close, in milliseconds.
    constexpr int moveDurationMs = 250;
}

PluginSidePanel::PluginSidePanel(juce::StringRef title, int width, bool positionOnLeft, juce::Component* content,
                                 bool deleteContentWhenNoLongerNeeded)
    : isOnLeft(positionOnLeft), panelWidth(width)
{
    titleLabel.setText(title, juce::dontSendNotification);

    // Applies the title font, colour and centring now; JUCE calls lookAndFeelChanged again
    // whenever the look-and-feel changes.
    lookAndFeelChanged();
    titleBarHeight = 30;

    dismissButton = makeIconButton(resid::dismissIcon);
    dismissButton->onClick = [this] { showOrHide(false); };
    addAndMakeVisible(*dismissButton);

    // Builds the overlay from the member's default; with no parent yet, it is attached later, in
    // parentHierarchyChanged.
    setDismissOverlayEnabled(dismissOverlayEnabled);

    addAndMakeVisible(titleLabel);

    // Global listening lets mouseDrag and mouseUp see drags that begin outside the panel, which is
    // how a drag is recognised.
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    // The animator broadcasts while moves run and when they end; changeListenerCallback uses this
    // to learn when a show or hide has finished.
    juce::Desktop::getInstance().getAnimator().addChangeListener(this);

    if (content != nullptr)
        setContent(content, deleteContentWhenNoLongerNeeded);

    setOpaque(false);
    // Starts hidden; showOrHide(true) makes it visible.
    setVisible(false);
    setAlwaysOnTop(true);
}

PluginSidePanel::~PluginSidePanel()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeGlobalMouseListener(this);
    desktop.getAnimator().removeChangeListener(this);
    // A move still running would keep animating a proxy of a component that is gone.
    desktop.getAnimator().cancelAnimation(this, false);

    // The listener is on whichever parent parentHierarchyChanged last saw, and that parent may
    // outlive the panel.
    if (parent != nullptr)
        parent->removeComponentListener(this);

    // The overlay goes first because its destructor unregisters from this panel, which is still
    // whole during this body.
    dismissComponent.reset();
    dismissButton.reset();
    titleBarComponent.reset();
    contentComponent.reset();
}

// Shown, the panel fills the parent's height on its own side, narrowed to the parent's width if
// that is smaller; hidden, it sits just outside that side at full panelWidth. With an 800 x 600
// parent and width 300 on the right: shown (500, 0, 300, 600), hidden (800, 0, 300, 600); on the
// left: (0, 0, 300, 600) and (-300, 0, 300, 600).
juce::Rectangle<int> PluginSidePanel::boundsInParent(juce::Rectangle<int> parentBounds, bool showing) const
{
    const auto pw = parentBounds.getWidth();
    const auto ph = parentBounds.getHeight();
    if (isOnLeft)
        return showing ? juce::Rectangle<int>(0, 0, juce::jmin(pw, panelWidth), ph)
                       : juce::Rectangle<int>(-panelWidth, 0, juce::jmax(0, panelWidth), ph);
    return showing ? juce::Rectangle<int>(pw - juce::jmin(pw, panelWidth), 0, juce::jmin(pw, panelWidth), ph)
                   : juce::Rectangle<int>(pw, 0, juce::jmax(0, panelWidth), ph);
}

void PluginSidePanel::showOrHide(bool show)
{
    // Without a parent there is nothing to place against, so the call is ignored and isShowing
    // keeps its value.
    if (parent == nullptr)
        return;

    // Set before the move starts, so the animator's end callback and componentMovedOrResized
    // already see the new state.
    isShowing = show;
    const auto target = boundsInParent(parent->getLocalBounds(), show);

    // The animator eases the move to a stop (start speed 1, end speed 0) over moveDurationMs;
    // without animation the bounds change at once.
    if (animateMoves)
        juce::Desktop::getInstance().getAnimator().animateComponent(this, target, 1.0f, moveDurationMs, true, 1.0, 0.0);
    else
        setBounds(target);

    // The panel starts out visible beside its parent, so it takes the focus (for Escape) on
    // every opening, not only when it had been hidden.
    if (isShowing && ! isVisible())
        setVisible(true);
    if (isShowing && ! hasKeyboardFocus(true))
        grabKeyboardFocus();

    // At the start of an opening the panel still lies outside the parent, so the overlay is forced
    // to cover it instead of waiting for the overlap test.
    if (isShowing && dismissComponent != nullptr)
        dismissComponent->updateBounds(true);
}

void PluginSidePanel::setContent(juce::Component* content, bool deleteWhenNoLongerNeeded)
{
    // Passing the current pointer again does nothing, so the current content is neither removed
    // nor deleted.
    if (contentComponent.get() == content)
        return;

    // The old content leaves the child list before set() replaces it, which deletes it only if it
    // was owned.
    removeChildComponent(contentComponent.get());
    contentComponent.set(content, deleteWhenNoLongerNeeded);
    if (content != nullptr)
        addAndMakeVisible(content);
    // Lays the new content out below the title bar at once.
    resized();
}

void PluginSidePanel::setTitleBarComponent(juce::Component* component, bool keepDismissButton,
                                           bool deleteWhenNoLongerNeeded)
{
    if (titleBarComponent.get() != component)
    {
        removeChildComponent(titleBarComponent.get());
        titleBarComponent.set(component, deleteWhenNoLongerNeeded);
        if (component != nullptr)
            addAndMakeVisible(component);
        // Keeps the dismiss button above a newly added title-bar component, which would otherwise
        // be painted over it.
        if (dismissButton != nullptr)
            dismissButton->toFront(false);
        resized();
    }
    // Stored even when the component is unchanged, but then only applied at the next resized().
    shouldShowDismissButton = keepDismissButton;
}

void PluginSidePanel::setShadowWidth(int width)
{
    shadowWidth = width;
    // Re-lays out so the shadow strip and the content width change at once.
    resized();
}

void PluginSidePanel::setDismissOverlayEnabled(bool enable)
{
    dismissOverlayEnabled = enable;
    // Destroying the overlay also takes it out of the parent's children and ends its listening.
    if (! enable)
    {
        dismissComponent.reset();
        return;
    }

    // Enabling again replaces any existing overlay with a fresh one.
    auto overlay = std::make_unique<DismissComponent>(*this);
    dismissComponent = std::move(overlay);
    dismissComponent->setAlwaysOnTop(true);
    if (parent != nullptr)
        attachOverlayToParent();
}

// Requires a parent. The overlay is added first and the panel raised afterwards, so the panel
// stays above the overlay among the parent's always-on-top children.
void PluginSidePanel::attachOverlayToParent()
{
    parent->addAndMakeVisible(*dismissComponent);
    toFront(true);
}

// Events arrive from any component through the global listener. A drag begins only while the panel
// is showing, when a press made outside the panel is dragged into it. While it runs, the panel
// follows the pointer outward only: for a right panel dragDistance is the pointer's x less the
// start x, and negative distances keep it at its start.
void PluginSidePanel::mouseDrag(const juce::MouseEvent& e)
{
    if (dragInProgress)
    {
        // Positions are mapped into the parent's coordinates to match dragStartBounds; without a
        // parent, screen coordinates are used.
        const auto point = parent == nullptr ? e.eventComponent->localPointToGlobal(e.getPosition())
                                             : parent->getLocalPoint(e.eventComponent, e.getPosition());
        if (isOnLeft)
        {
            dragDistance = dragStartBounds.getRight() - point.x;
            setBounds(getBounds().withX(dragStartBounds.getX() - juce::jmax(dragDistance, 0)));
        }
        else
        {
            dragDistance = point.x - dragStartBounds.getX();
            setBounds(getBounds().withX(dragStartBounds.getX() + juce::jmax(dragDistance, 0)));
        }
    }
    else if (isShowing)
    {
        const auto downAt = getLocalPoint(e.eventComponent, e.getMouseDownPosition());
        const auto now = getLocalPoint(e.eventComponent, e.getPosition());
        if (! getLocalBounds().contains(downAt) && getLocalBounds().contains(now))
        {
            dragInProgress = true;
            dragStartBounds = getBounds();
        }
    }
}

void PluginSidePanel::mouseUp(const juce::MouseEvent&)
{
    if (! dragInProgress)
        return;
    // Released less than half its width out, the panel slides back; otherwise it closes. With
    // panelWidth 300 the threshold is 150: a drag of 149 reopens, 150 closes.
    showOrHide(dragDistance < panelWidth / 2);
    dragDistance = 0;
    dragInProgress = false;
}

void PluginSidePanel::parentHierarchyChanged()
{
    auto* newParent = getParentComponent();
    // Removal from a parent (null) or re-adding to the same parent changes nothing, so the panel
    // keeps listening to its last parent.
    if (newParent == nullptr || newParent == parent)
        return;

    if (parent != nullptr)
    {
        parent->removeComponentListener(this);
        // The overlay moves with the panel to the new parent.
        if (dismissComponent != nullptr)
            parent->removeChildComponent(dismissComponent.get());
    }

    parent = newParent;
    parent->addComponentListener(this);

    if (dismissComponent != nullptr)
        attachOverlayToParent();
    else
        toFront(true);
}

void PluginSidePanel::lookAndFeelChanged()
{
    titleLabel.setFont(PluginLookAndFeel::getInstance()->boldFont.withHeight(18.0f));
    titleLabel.setColour(juce::Label::textColourId, findColour(juce::SidePanel::titleTextColour));
    titleLabel.setJustificationType(juce::Justification::centred);
}

void PluginSidePanel::paint(juce::Graphics& g)
{
    // Saves the clip so that excluding the shadow does not outlast this paint.
    juce::Graphics::ScopedSaveState state(g);
    if (! shadowArea.isEmpty())
    {
        const auto base = findColour(juce::SidePanel::shadowBaseColour);
        const auto area = shadowArea.toFloat();
        // The gradient runs from 0.7 alpha at the edge touching the content to clear at the
        // panel's outer edge.
        const auto innerX = isOnLeft ? area.getX() : area.getRight();
        const auto outerX = isOnLeft ? area.getRight() : area.getX();
        g.setGradientFill(juce::ColourGradient(base.withAlpha(0.7f), innerX, 0.0f,
                                               base.withAlpha(0.0f), outerX, 0.0f, false));
        g.fillRect(shadowArea);
        // Excluded so the panel fill below leaves the fading strip intact.
        g.excludeClipRegion(shadowArea);
    }
    g.fillAll(PluginLookAndFeel::getInstance()->panelColour);
}

bool PluginSidePanel::keyPressed(const juce::KeyPress& key)
{
    const auto modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                         | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    // Only a bare Escape closes; holding any of shift, ctrl, alt or command leaves the panel
    // alone.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && (key.getModifiers().getRawFlags() & modifiers) == 0)
    {
        juce::Component::SafePointer<PluginSidePanel> self(this);
        // The close runs on a later message-loop turn; the SafePointer skips it if the panel was
        // deleted in the meantime.
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->showOrHide(false);
        });
    }
    // Always reports the key as unused, so it still travels on to the parent components.
    return false;
}

void PluginSidePanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The shadow strip is limited to the panel's width and lies on the side facing the parent's
    // interior; the content column takes the rest.
    const auto s = juce::jmin(w, shadowWidth);
    shadowArea = isOnLeft ? juce::Rectangle<int>(w - s, 0, s, h) : juce::Rectangle<int>(0, 0, s, h);
    const auto x0 = isOnLeft ? 0 : s;
    const auto cw = w - s;

    const auto th = juce::jmin(h, titleBarHeight);
    // Title bars up to 31 px high get no margin; taller ones get half of the height above 30, at
    // most 4: height 40 gives 4, height 34 gives 2.
    const auto margin = th < 32 ? 0 : juce::jmin(4, (th - 30) / 2);

    const bool dismissShows = shouldShowDismissButton && dismissButton != nullptr;
    if (dismissButton != nullptr)
    {
        dismissButton->setVisible(shouldShowDismissButton);
        if (dismissShows)
        {
            if (dismissButton->getEdgeIndent() != dismissButtonIndent)
                dismissButton->setEdgeIndent(dismissButtonIndent);
            // For a 300-px right panel with a 15-px shadow and a 30-px title bar: x0 is 15, width
            // 285 and margin 0, so the 26-px button sits at (272, 2).
            dismissButton->setBounds(x0 + cw - margin - 28, margin + 2, dismissButtonSize, dismissButtonSize);
        }
    }

    if (titleBarComponent != nullptr)
        titleBarComponent->setBounds(x0, 0, cw, th);
    else if (dismissShows)
        titleLabel.setBounds(x0, 0, juce::jmax(0, cw - (margin + 30)), th);
    else
        titleLabel.setBounds(x0, 0, cw, th);

    if (contentComponent != nullptr)
        contentComponent->setBounds(x0, th, cw, h - th);
}

void PluginSidePanel::moved()
{
    // Reports every change of position, drag steps included.
    if (onPanelMove)
        onPanelMove();
}

std::unique_ptr<juce::AccessibilityHandler> PluginSidePanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::group);
}

void PluginSidePanel::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    // Only the parent's resizes matter; the panel is put back at its current shown or hidden
    // place, without animation.
    if (&component == parent && wasResized)
        setBounds(boundsInParent(parent->getLocalBounds(), isShowing));
}

void PluginSidePanel::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The animator broadcasts for any component; nothing is done while this panel's own move is
    // still running.
    if (juce::Desktop::getInstance().getAnimator().isAnimating(this))
        return;

    // The callback can delete the panel, so the weak reference is checked before any member is
    // touched.
    juce::WeakReference<PluginSidePanel> self(this);
    if (onPanelShowHide)
        onPanelShowHide(isShowing);
    // A finished close leaves the panel beside the parent and also invisible.
    if (self != nullptr && isVisible() && ! isShowing)
        setVisible(false);
    // A close that came while the opening move was still running ends where the panel already
    // stood, which moves nothing: the dimming overlay is released here in any case.
    if (self != nullptr && ! isShowing && dismissComponent != nullptr)
        dismissComponent->updateBounds(false);
}

//==============================================================================
PluginSidePanel::DismissComponent::DismissComponent(PluginSidePanel& panel)
    : owner(panel)
{
    setOpaque(false);
    setAlwaysOnTop(true);
    // Follows the owner's moves so the overlay can shrink once the panel has left the parent.
    owner.addComponentListener(this);
}

PluginSidePanel::DismissComponent::~DismissComponent()
{
    owner.removeComponentListener(this);
}

void PluginSidePanel::DismissComponent::updateBounds(bool force)
{
    auto* p = getParentComponent();
    if (p == nullptr)
        return;
    // The overlay covers the whole parent while any part of the owner overlaps it; otherwise it
    // shrinks to zero size, so it neither dims nor catches clicks.
    if (force || ! owner.getBounds().getIntersection(p->getLocalBounds()).isEmpty())
        setBounds(p->getLocalBounds());
    else
        setBounds(0, 0, 0, 0);
}

void PluginSidePanel::DismissComponent::mouseDown(const juce::MouseEvent&)
{
    // Any click on the dimmed area closes the panel.
    owner.showOrHide(false);
}

void PluginSidePanel::DismissComponent::paint(juce::Graphics& g)
{
    // Translucent black over the parent.
    g.fillAll(juce::Colour(0x80000000));
}

void PluginSidePanel::DismissComponent::componentMovedOrResized(juce::Component&, bool, bool)
{
    updateBounds(false);
}

} // namespace cmn
