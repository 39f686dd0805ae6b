// The equaliser display's layers use the plug-in core's flagged updater: keys flagged from any
// thread, taken one by one on the message thread.
#pragma once

#include "plugin_core/processor/FlaggedAsyncUpdater.h"

namespace peq
{
using FlaggedAsyncUpdater = ::FlaggedAsyncUpdater;
} // namespace peq
