/*
 * Implements the undoable A/B actions: switching changes which element is live, and copying
 * overwrites the other element with the current one. Each constructor captures the before and
 * after content, so perform and undo only assign elements and, for a switch, reload the live
 * state.
 */
#include "plugin_core/processor/PluginProcessor.h"

#include "plugin_core/resources/FrameworkKeys.h"

namespace cmn
{

PluginProcessor::SwitchABStatesAction::SwitchABStatesAction(PluginProcessor& p)
    : processor(p),
      fromB(p.bState),
      currentSlot(&p.getCurrentABState()),
      otherCopy(p.getOtherABState())
{
    // The live parameters, not the stored current element, are what perform writes into the
    // current slot.
    processor.writeStateToXml(snapshot);
}

bool PluginProcessor::SwitchABStatesAction::perform()
{
    *currentSlot = snapshot;
    processor.readStateFromXml(otherCopy);
    processor.bState = ! fromB;
    processor.sendActionMessage(keys::abSwitchMessage);
    return true;
}

bool PluginProcessor::SwitchABStatesAction::undo()
{
    *currentSlot = otherCopy;
    processor.readStateFromXml(snapshot);
    processor.bState = fromB;
    processor.sendActionMessage(keys::abSwitchMessage);
    return true;
}

//==============================================================================
PluginProcessor::CopyABStatesAction::CopyABStatesAction(PluginProcessor& p)
    : processor(p),
      target(&p.getOtherABState())
{
    oldContent = *target;
    auto& current = processor.getCurrentABState();
    // Refreshes the current element from the live state before it is copied.
    processor.writeStateToXml(current);
    newContent = current;
}

bool PluginProcessor::CopyABStatesAction::perform()
{
    *target = newContent;
    return true;
}

bool PluginProcessor::CopyABStatesAction::undo()
{
    *target = oldContent;
    return true;
}

} // namespace cmn
