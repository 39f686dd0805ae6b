/*
 * Shows a content component as a modal overlay over an editor. launch builds the dialog inside a
 * Callback, adds it to the editor, centres the content and enters modal state; the dialog owns the
 * content and an optional DismissButton. Behind them it paints a backdrop, a cached shadow, a
 * rounded panel and a title band, all derived from the content's bounds, so dragging the content
 * moves the whole panel. Close requests are posted as closeCommandId and handled later by
 * handleCommandMessage.
 */
#include "plugin_core/dialog/FullClientDialog.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
// The smallest gap between the content's top-left and the dialog's edges, and the padding of
// panelBounds.
constexpr int contentMargin = 20;
// The rounded panel reaches this far beyond the content and title band on every side.
constexpr float panelInset = 4.5f;
constexpr float panelCorner = 9.0f;

// The bold font's height times 1.4, rounded: a 15-pixel font gives 21. It is computed once per
// dialog.
int computeTitleHeight()
{
    return juce::roundToInt(PluginLookAndFeel::getInstance()->boldFont.getHeight() * 1.4f);
}

bool editorHoldsOverlay(juce::Component* editor)
{
    for (auto* child : editor->getChildren())
        if (dynamic_cast<FullClientDialog*>(child) != nullptr)
            return true;
    return false;
}
} // namespace

//==============================================================================
FullClientDialog::Callback::Callback(const juce::String& title, juce::Component* editor,
                                     juce::Component* content, const Options& options)
    : dialog(title, editor, content, options)
{
}

//==============================================================================
juce::Component::SafePointer<FullClientDialog> FullClientDialog::launch(juce::Component* editor,
                                                                        const juce::String& title,
                                                                        juce::Component* content,
                                                                        const Options& options)
{
    // Null content creates nothing. Otherwise launch owns content, so the null-editor branch
    // deletes it.
    if (content == nullptr)
        return {};

    jassert(editor != nullptr);
    if (editor == nullptr)
    {
        delete content;
        return {};
    }

    // This is asked before the new dialog is added, so it never finds itself; a dialog stacked on
    // another gets no backdrop of its own.
    const bool anotherOverlayOpen = editorHoldsOverlay(editor);
    auto* callback = new Callback(title, editor, content, options);
    auto& dialog = callback->dialog;
    dialog.backgroundAlpha = anotherOverlayOpen ? 0.0f : 0.25f;

    editor->addChildComponent(dialog);

    if (dialog.dismissButton != nullptr)
    {
        // A click that arrives after the dialog is gone does nothing.
        juce::Component::SafePointer<FullClientDialog> target(&dialog);
        dialog.dismissButton->onClick = [target]
        {
            if (target != nullptr)
                target->postCommandMessage(closeCommandId);
        };
        dialog.addAndMakeVisible(*dialog.dismissButton);
    }

    dialog.addAndMakeVisible(*dialog.content);
    dialog.setBounds(dialog.editorArea());
    dialog.placeContentCentred();

    dialog.setAlwaysOnTop(true);
    dialog.setVisible(true);
    dialog.content->grabKeyboardFocus();
    dialog.content->repaint();

    dialog.setBounds(dialog.editorArea());
    // deleteWhenDismissed stays false because the dialog is a member of the Callback, not a
    // separate heap object, so it must not be deleted on its own.
    dialog.enterModalState(true, callback, false);

    return juce::Component::SafePointer<FullClientDialog>(&dialog);
}

// Accepts the dialog itself or any component inside it, and returns false when no dialog encloses
// it.
bool FullClientDialog::closeFromContent(juce::Component* component)
{
    if (component == nullptr)
        return false;

    auto* dialog = dynamic_cast<FullClientDialog*>(component);
    if (dialog == nullptr)
        dialog = component->findParentComponentOfClass<FullClientDialog>();
    if (dialog == nullptr)
        return false;

    dialog->postCommandMessage(closeCommandId);
    return true;
}

//==============================================================================
FullClientDialog::FullClientDialog(const juce::String& title, juce::Component* editorToCover,
                                   juce::Component* contentToShow, const Options& options)
    : juce::Component(title),
      editor(editorToCover),
      content(contentToShow),
      showDismissButton(options.showDismissButton),
      closeOnOutsideClick(options.closeOnOutsideClick)
{
    // Amounts above any content size make the dragger keep the whole content inside the dialog.
    constrainer.setMinimumOnscreenAmounts(0x10000, 0x10000, 0x10000, 0x10000);
    setOpaque(false);
    titleHeight = computeTitleHeight();

    if (showDismissButton)
        dismissButton = std::make_unique<DismissButton>();
}

FullClientDialog::~FullClientDialog()
{
    // Focus leaves before the dialog is hidden and detached, so it does not stay on the children
    // deleted below.
    if (hasKeyboardFocus(true))
        giveAwayKeyboardFocus();

    setVisible(false);

    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);

    shadowImage = {};
    panelPath.clear();
    dismissButton.reset();
    content.reset();
}

juce::Rectangle<int> FullClientDialog::editorArea() const
{
    if (auto* parent = getParentComponent())
        return parent->getLocalBounds();
    if (editor != nullptr)
        return editor->getLocalBounds();
    return getLocalBounds();
}

//==============================================================================
void FullClientDialog::refreshPanelBounds()
{
    if (content == nullptr)
        return;

    const auto c = content->getBounds();
    // The content grown by contentMargin on every side, plus the title band above: content (100,
    // 80, 200, 150) with titleHeight 21 gives (80, 39, 240, 211).
    const juce::Rectangle<int> fresh(c.getX() - contentMargin,
                                     c.getY() - titleHeight - contentMargin,
                                     c.getWidth() + 2 * contentMargin,
                                     c.getHeight() + titleHeight + 2 * contentMargin);

    // The shadow depends only on the panel's size, because paint draws it at panelBounds'
    // position.
    if (fresh.getWidth() != panelBounds.getWidth() || fresh.getHeight() != panelBounds.getHeight())
        shadowImage = {};

    panelBounds = fresh;
}

juce::Rectangle<int> FullClientDialog::getPanelBounds()
{
    refreshPanelBounds();
    return panelBounds;
}

void FullClientDialog::placeContentCentred()
{
    if (content == nullptr)
        return;

    // Centring can push oversized content past the top or left, which keepContentOffEdges undoes:
    // content 400 wide in a 300-wide dialog centres at x -50 and moves to 20. The right and bottom
    // edges are not limited.
    content->setCentrePosition(getLocalBounds().getCentre());
    keepContentOffEdges();
}

void FullClientDialog::keepContentOffEdges()
{
    if (content == nullptr)
        return;

    const int x = juce::jmax(content->getX(), contentMargin);
    const int y = juce::jmax(content->getY(), contentMargin);
    if (x != content->getX() || y != content->getY())
        content->setTopLeftPosition(x, y);
}

void FullClientDialog::layoutDismissButton()
{
    if (dismissButton == nullptr || content == nullptr)
        return;

    const auto c = content->getBounds();
    const int cw = juce::jmax(c.getWidth(), 0);
    // The button is 1.8 title heights wide and ends at the content's right edge: titleHeight 21
    // gives width 38, so content at x 100 that is 200 wide puts it at 262. Content narrower than
    // the button starts it at the content's left edge.
    const int bw = juce::roundToInt((float) titleHeight * 1.8f);
    dismissButton->setBounds(c.getX() + cw - juce::jmin(cw, bw),
                             c.getY() - titleHeight,
                             juce::jmax(bw, 0),
                             juce::jmin(juce::jmax(c.getHeight() + titleHeight, 0), titleHeight));
}

void FullClientDialog::rebuildPanelPath()
{
    panelPath.clear();
    if (content == nullptr)
        return;

    const auto c = content->getBounds().toFloat();
    panelPath.addRoundedRectangle((float) c.getX() - panelInset,
                                  (float) c.getY() - (float) titleHeight - panelInset,
                                  juce::jmax(0.0f, c.getWidth() + 2.0f * panelInset),
                                  juce::jmax(0.0f, c.getHeight() + (float) titleHeight + 2.0f * panelInset),
                                  panelCorner, panelCorner, true, true, true, true);
}

void FullClientDialog::bringModalsToFront()
{
    juce::ModalComponentManager::getInstance()->bringModalComponentsToFront(true);
}

//==============================================================================
void FullClientDialog::paint(juce::Graphics& g)
{
    auto* laf = PluginLookAndFeel::getInstance();

    if (backgroundAlpha > 0.0f)
        g.fillAll(juce::Colour(0x40808080));

    if (content == nullptr)
        return;

    refreshPanelBounds();
    const auto c = content->getBounds();

    // The shadow is rebuilt only after a panel size change. Its shape sits 10 pixels in from the
    // image edges and 10 past the content, which leaves room for the shadow's radius.
    if (shadowImage.isNull() && panelBounds.getWidth() > 0 && panelBounds.getHeight() > 0)
    {
        shadowImage = juce::Image(juce::Image::ARGB, panelBounds.getWidth(), panelBounds.getHeight(), true);
        juce::Graphics sg(shadowImage);
        juce::Path shape;
        shape.addRoundedRectangle(10.0f, 10.0f, (float) (c.getWidth() + 20),
                                  (float) (c.getHeight() + titleHeight + 20), 12.0f);
        juce::DropShadow(juce::Colour(0x80000000), 10, { 0, 2 }).drawForPath(sg, shape);
    }

    if (shadowImage.isValid())
        g.drawImageAt(shadowImage, panelBounds.getX(), panelBounds.getY());

    if (! panelPath.isEmpty())
    {
        g.setColour(laf->panelColour);
        g.fillPath(panelPath);
    }

    if (titleHeight > 0)
    {
        juce::Rectangle<int> band(c.getX(), c.getY() - titleHeight, juce::jmax(c.getWidth(), 0), titleHeight);
        // With a dismiss button, the band ends at the button's left edge, so the title centres in
        // the space beside it.
        if (dismissButton != nullptr)
        {
            const int x = juce::jmin(c.getX(), dismissButton->getX());
            band.setX(x);
            band.setWidth(juce::jmax(0, dismissButton->getX() - x));
        }
        g.setFont(laf->regularFont);
        g.setColour(laf->mainTextColour);
        g.drawText(getName(), band, juce::Justification::centred, true);
    }

    g.setColour(laf->outlineColour);
    g.strokePath(panelPath, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
}

//==============================================================================
void FullClientDialog::mouseDown(const juce::MouseEvent& e)
{
    refreshPanelBounds();
    const auto pos = e.getEventRelativeTo(this).getPosition();

    // Presses on the panel outside the children start moving the content; the panel and button
    // follow through childBoundsChanged.
    if (content != nullptr && panelBounds.contains(pos))
    {
        dragger.startDraggingComponent(content.get(), e.getEventRelativeTo(content.get()));
        dragging = true;
        return;
    }

    if (closesOnOutsideInput())
        postCommandMessage(closeCommandId);
    else
        bringModalsToFront();
}

void FullClientDialog::mouseDrag(const juce::MouseEvent& e)
{
    if (dragging && content != nullptr)
        dragger.dragComponent(content.get(), e.getEventRelativeTo(content.get()), &constrainer);
}

void FullClientDialog::mouseUp(const juce::MouseEvent&)
{
    dragging = false;
}

void FullClientDialog::mouseExit(const juce::MouseEvent&)
{
    // Leaving the dialog ends a drag, so re-entering without a new press moves nothing.
    dragging = false;
}

bool FullClientDialog::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Escape acts as outside input and is consumed either way.
        inputAttemptWhenModal();
        return true;
    }
    return false;
}

void FullClientDialog::inputAttemptWhenModal()
{
    if (closesOnOutsideInput())
        postCommandMessage(closeCommandId);
    else
        bringModalsToFront();
}

bool FullClientDialog::canModalEventBeSentToComponent(const juce::Component* target)
{
    if (target == nullptr)
        return false;
    // ModalEventTarget components get events only while outside input closes the dialog;
    // AlertWindows always get them.
    if (closesOnOutsideInput() && dynamic_cast<const ModalEventTarget*>(target) != nullptr)
        return true;
    return dynamic_cast<const juce::AlertWindow*>(target) != nullptr;
}

//==============================================================================
void FullClientDialog::resized()
{
    const auto size = getLocalBounds();
    // The content is recentred only on a size change, so re-applying an equal size keeps a dragged
    // position.
    if (size != lastSize)
    {
        lastSize = size;
        placeContentCentred();
    }

    layoutDismissButton();
    repaint();
    rebuildPanelPath();
}

void FullClientDialog::childBoundsChanged(juce::Component* child)
{
    if (child == nullptr || child != content.get())
        return;

    // Moving the content here calls back into this method once; by then the position is within the
    // margins and nothing moves again.
    keepContentOffEdges();
    layoutDismissButton();
    repaint();
    rebuildPanelPath();
}

void FullClientDialog::parentSizeChanged()
{
    setBounds(editorArea());
}

void FullClientDialog::handleCommandMessage(int commandId)
{
    if (commandId != closeCommandId)
        return;

    // Ends modal state with result 0 and hides the dialog. Because the close is posted, this never
    // runs inside the click or key handler that asked for it.
    exitModalState(0);
    setVisible(false);
}

} // namespace cmn
